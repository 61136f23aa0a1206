// Every rich text body of the real notes ("Body", "$Body") converted onto its own note as
// MIME part items, converted back into rich text by connecting to the MIME
// item, and converted to MIME once more: the second HTML part shows every
// word of the first, in order. Both parts are rendered the same way (for
// the web: paragraphs hidden from web readers are in neither). Holds for
// any set of real notes, but for the gaps listed below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "session/session.h"
#include "tests/support/fixtures.h"
#include "tests/support/mime_part_items.h"
#include "tests/support/stored_records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "tests/support/visible_words.h"

namespace {

class MimeRoundTripReal : public testsupport::DataDirTest {};

// Words known to be lost on the way, by note and the first word missing,
// with the cause. A listed word that comes back is fine.
struct KnownGap {
  const char* folder;
  const char* word;
  const char* cause;
};
constexpr KnownGap kKnownGaps[] = {
    {"HCL-TECH-SOFTWARE+domino-jnx/0038", "\xE2\x8C\x82To",
     "a flush of the renderer's block ends a line where the block ends, here between a closing tag and the "
     "text after it"},
};

const KnownGap* KnownGapOf(const std::string& folder, const std::string& word) {
  for (const KnownGap& gap : kKnownGaps)
    if (folder == gap.folder && word == gap.word) return &gap;
  return nullptr;
}

// A document's, form's or page's body.
bool IsBody(const testsupport::FixtureComposite& value) {
  return CompareAsciiNoCase(value.item_name.c_str(), "Body") == 0 ||
         CompareAsciiNoCase(value.item_name.c_str(), "$Body") == 0;
}

// The composite items of the value under the name "Body".
std::vector<testsupport::ItemSpec> BodyItems(const testsupport::FixtureComposite& value) {
  std::vector<testsupport::ItemSpec> items;
  for (const testsupport::ItemSpec& item : value.note->items)
    if (item.type == plat::TYPE_COMPOSITE && CompareAsciiNoCase(item.name.c_str(), value.item_name.c_str()) == 0) {
      items.push_back(item);
      items.back().name = "Body";
    }
  return items;
}

TEST_F(MimeRoundTripReal, EveryWordOfTheHtmlPartComesBackInOrder) {
  TARNO_REQUIRE_FIXTURES();
  testsupport::TestDatabase db("mime_round_trip_real.nsf");
  RAZAviZiredod session;
  size_t checked = 0;
  for (const testsupport::FixtureComposite& value : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    if (!IsBody(value)) continue;
    SCOPED_TRACE(value.note->folder + " " + value.item_name);
    const plat::NOTEID id = db.AddDocument(BodyItems(value));
    {
      KavelRTItem item(&session);
      ASSERT_EQ(item.Connect("", db.path().c_str(), id, "Body", 0, ""), 0);
      item.ConvertToMIME("Body", nullptr, nullptr, "HTML", "Overwrite=Yes ForceSave=YES", 0, "", 0, nullptr);
      ASSERT_EQ(item.Status, 0) << "error " << item.Error;
    }
    testsupport::OpenNote note(db.handle(), id);
    const std::string part = testsupport::HtmlPartText(note.handle(), "Body");
    EXPECT_TRUE(std::all_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        << "the part is labelled us-ascii";
    const std::vector<std::string> words = testsupport::VisibleWords(part);
    if (words.empty()) continue;  // nothing a reader sees
    KavelRTItem item(&session);
    ASSERT_EQ(item.ConnectBackend(note.handle(), "Body", 0), 0);
    item.ConvertToMIME("Again", nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
    ASSERT_EQ(item.Status, 0) << "error " << item.Error;
    const std::vector<std::string> back = testsupport::VisibleWords(testsupport::HtmlPartText(note.handle(), "Again"));
    ++checked;
    const size_t missing = testsupport::FirstWordMissingInOrder(words, back);
    if (missing == std::string::npos) continue;
    const KnownGap* gap = KnownGapOf(value.note->folder, words[missing]);
    if (gap) {
      std::printf("known gap in %s: %s\n", gap->folder, gap->cause);
      continue;
    }
    ADD_FAILURE() << "missing: " << testsupport::WordsAround(words, missing);
  }
  if (!checked) GTEST_SKIP() << "no rich text body with visible words among the notes";
}

}  // namespace
