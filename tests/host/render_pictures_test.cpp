// The render verb's pictures: a rendering of a real note, opened from its
// own folder, finds every picture it names, each labelled by its bytes,
// whether the pictures are written beside it, into a folder of the user's,
// or embedded in the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "session/base64.h"
#include "tests/host/host_run.h"
#include "tests/support/file_type.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testsupport;
using hosttest::HostRun;
using hosttest::Quoted;
using hosttest::RunHost;

// A document whose "$Body" holds one stored picture (a GIF of 13,064 bytes
// in two segments).
constexpr const char* kPictureNote = "OpenNTF+myWebGate-Scrum/0012";
constexpr size_t kPictures = 1;

// The source of every img element of the page.
std::vector<std::string> PictureSources(const std::string& html) {
  static const std::regex img(R"(<img\b[^>]*?\bsrc="([^"]*)\")", std::regex::icase);
  std::vector<std::string> sources;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), img); it != std::sregex_iterator(); ++it)
    sources.push_back((*it)[1]);
  return sources;
}

// The MIME type that a picture's name or data: label claims.
std::string ClaimedType(const std::string& label) {
  static const std::regex extension(R"(.*\.(gif|png|jpe?g|bmp)$)", std::regex::icase);
  std::smatch m;
  if (!std::regex_match(label, m, extension)) return "";
  const std::string ext = m[1];
  return ext[0] == 'j' || ext[0] == 'J' ? "image/jpeg" : "image/" + ext;
}

class HostRenderPicturesTest : public ts::DataDirTest {
 protected:
  void SetUp() override {
    TARNO_REQUIRE_FIXTURES();
    if (!fs::exists(fs::path(ts::FixturesDirectory()) / kPictureNote))
      GTEST_SKIP() << "the fixture note " << kPictureNote << " is absent";
    ts::TestDatabase db("pictures.nsf");
    id_ = db.AddNote(ts::ReadFixtureNote(ts::FixturesDirectory(), kPictureNote).Spec());
    fs::create_directory(data_dir().File("out"));
  }

  // Renders the note's body into out/page.html; the page's picture sources.
  std::vector<std::string> Render(const std::string& options) {
    const HostRun run = RunHost(data_dir(), "render pictures.nsf " + std::to_string(id_) + " '$Body' out/page.html HTML " +
                                                Quoted(options));
    EXPECT_EQ(run.exit_code, 0) << options << ": " << run.err;
    return PictureSources(hosttest::ReadFile(data_dir().File("out/page.html")));
  }

  plat::NOTEID id_ = 0;
};

TEST_F(HostRenderPicturesTest, EveryPictureTheFileNamesIsFoundFromItsFolderAndIsWhatItsNameSays) {
  struct Case {
    std::string options;
    std::string folder;  // where the pictures are written, within the data directory
  } cases[] = {
      {"", "out"},
      {"ImageHandling=DISK ImageDirectory=" + data_dir().File("pictures"), "pictures"},
      {"ImageDirectory=out/img/", "out/img"},  // relative to the working folder
      {"ImageDirectory=elsewhere ImageURLDirectory=../elsewhere", "elsewhere"},
      {"BasePathname=" + data_dir().File("base"), "base"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> sources = Render(c.options);
    EXPECT_EQ(sources.size(), kPictures) << c.options;
    for (const std::string& source : sources) {
      const fs::path file = fs::path(data_dir().File("out")) / source;
      if (!fs::is_regular_file(file)) {
        ADD_FAILURE() << c.options << ": " << source << " is not found from the page";
        continue;
      }
      EXPECT_EQ(fs::canonical(file).parent_path(), fs::canonical(data_dir().File(c.folder))) << c.options;
      EXPECT_EQ(ts::FileMimeType(file.string()), ClaimedType(source)) << c.options << ": " << source;
    }
  }
}

TEST_F(HostRenderPicturesTest, EmbeddedPicturesAreLabelledByTheirBytes) {
  const std::vector<std::string> sources = Render("DataImages=Max");
  EXPECT_EQ(sources.size(), kPictures);
  static const std::regex data_uri(R"(data:(image/[a-z]+);base64,([A-Za-z0-9+/=\s]+))");
  for (const std::string& source : sources) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(source, m, data_uri)) << source.substr(0, 40);
    const std::string text = m[2];
    std::vector<unsigned char> bytes(text.size());
    bytes.resize(DecodeBase64(text.data(), bytes.data(), static_cast<uint32_t>(text.size())));
    const std::string path = data_dir().File("embedded");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(ts::FileMimeType(path), std::string(m[1])) << source.substr(0, 40);
  }
}

}  // namespace
