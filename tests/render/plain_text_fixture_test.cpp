// Every composite value of the real notes rendered as plain text equals what
// a short independent reader (plain_text_reader.py) makes of the same stored
// bytes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/render_harness.h"

namespace {

namespace fs = std::filesystem;

// Both the names in the reader's index and the item names of the fixtures pass through here, so
// the lookup ignores case. The cast to unsigned char matters: a byte above 127 could otherwise
// reach tolower as a negative number, which is undefined.
std::string Lower(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// Binary mode keeps line ends exactly as stored. A file that cannot be opened yields an empty
// string rather than an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// (note folder, lower-case item name) -> the reader's text.
std::map<std::pair<std::string, std::string>, std::string> ReaderTexts(const fs::path& out) {
  std::map<std::pair<std::string, std::string>, std::string> texts;
  std::ifstream index(out / "index.tsv");
  std::string line;
  while (std::getline(index, line)) {
    std::istringstream fields(line);
    std::string number, folder, name;
    std::getline(fields, number, '\t');
    std::getline(fields, folder, '\t');
    // With no tab as delimiter this takes the rest of the line, so a tab inside an item name stays
    // part of the name.
    std::getline(fields, name);
    texts[{folder, Lower(name)}] = ReadFile(out / (number + ".txt"));
  }
  return texts;
}

TEST(PlainTextFixtures, EveryValueMatchesTheIndependentReader) {
  TARNO_REQUIRE_FIXTURES();
  testsupport::TempDataDir out_dir("plain-text-reader");
  const std::string command = std::string("python3 \"") + TARNO_SOURCE_DIR +
                              "/tests/render/plain_text_reader.py\" \"" +
                              testsupport::FixturesDirectory() + "\" \"" + out_dir.path() + "\"";
  // The script has to finish with status 0 before its output folder is read, since ReaderTexts
  // would turn a missing index into an empty map.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const auto expected = ReaderTexts(out_dir.path());

  testsupport::RenderHarness harness;
  size_t compared = 0;
  for (const testsupport::FixtureComposite& value :
       testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    SCOPED_TRACE(value.note->folder + " " + value.item_name);
    const auto found = expected.find({value.note->folder, Lower(value.item_name)});
    ASSERT_NE(found, expected.end());
    harness.SetComposite(value);
    const testsupport::RenderResult result =
        harness.Render({"Plain Text", "", false, false, "", 1u << 20});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, found->second);
    ++compared;
  }
  // The loop shows that each fixture value has a reader text; the equal count guards the other
  // direction, a reader text that no fixture value asked for.
  EXPECT_EQ(compared, expected.size());
}

}  // namespace
