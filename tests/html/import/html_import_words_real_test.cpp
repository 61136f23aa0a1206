// Every rich text body of the real notes rendered as HTML, that HTML
// appended to an empty body through a chunk (the import answers success),
// the stored body rendered again: the second page shows every word of the
// first, in order. Holds for any set of real notes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "tests/support/fixtures.h"
#include "tests/support/render_harness.h"
#include "tests/support/stored_records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "tests/support/visible_words.h"

namespace {

class HtmlImportWordsReal : public testsupport::DataDirTest {};

const testsupport::RenderSetup kPage{"HTML", "", false, false, "", 1u << 20};

TEST_F(HtmlImportWordsReal, EveryWordOfARenderedBodyComesBackInOrder) {
  TARNO_REQUIRE_FIXTURES();
  testsupport::RenderHarness harness;  // first: the database goes in its data folder
  testsupport::TestDatabase db("words_real.nsf");
  RAZAviZiredod session;
  size_t checked = 0;
  for (const testsupport::FixtureComposite& value : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    harness.SetComposite(value);
    const testsupport::RenderResult first = harness.Render(kPage);
    const std::vector<std::string> words = testsupport::VisibleWords(first.output);
    if (first.status != 0 || words.empty()) continue;  // nothing a reader sees
    SCOPED_TRACE(value.note->folder + " " + value.item_name);
    const plat::NOTEID id = db.AddDocument({testsupport::CompositeItem("Body", testsupport::CdStream::TextParagraphs({""}))});
    {
      KavelRTItem item(&session);
      ASSERT_EQ(item.Connect("", db.path().c_str(), id, "Body", 0, ""), 0);
      KavelRTChunk* chunk = item.DefineChunk("Everything");
      ASSERT_NE(chunk, nullptr);
      EXPECT_EQ(chunk->AppendHTML("INLINE", first.output.c_str(), ""), 0) << "error " << chunk->Error;
      ASSERT_EQ(item.Save(), 0);
    }
    testsupport::Bytes stored;
    {
      testsupport::OpenNote note(db.handle(), id);
      stored = testsupport::StoredRecords(note.handle(), "Body");
    }
    harness.SetRecords(testsupport::StreamOf(testsupport::SplitRecords(stored)));
    const testsupport::RenderResult second = harness.Render(kPage);
    ASSERT_EQ(second.status, 0);
    const std::vector<std::string> back = testsupport::VisibleWords(second.output);
    const size_t missing = testsupport::FirstWordMissingInOrder(words, back);
    EXPECT_EQ(missing, std::string::npos) << "missing: " << testsupport::WordsAround(words, missing);
    ++checked;
  }
  if (!checked) GTEST_SKIP() << "no rich text body with visible words among the notes";
}

}  // namespace
