// Two sessions importing HTML at the same time, each on a thread of its own:
// neither finds the other's parse running and each stores its own text.
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "tests/support/cd_stream.h"
#include "tests/support/stored_records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::CdStream;

constexpr int kImports = 12;

// A page with a table, a list and entities, so that a parse goes through the
// tag, attribute and entity dictionaries and the options of its words.
std::string Page(const std::string& word, int round) {
  const std::string marker = word + std::to_string(round);
  return "<html><head><style>p { color: red }</style></head><body>"
         "<p class=\"x\">" + marker + "</p>"
         "<table border=\"1\"><tr><td>" + word + " cell &amp; more</td><td><b>bold</b></td></tr></table>"
         "<ul><li>" + word + " item</li><li><i>second</i></li></ul>"
         "<p>" + word + " end&nbsp;&eacute;</p></body></html>";
}

struct ThreadRun {
  std::string word;
  int failures = 0;                // imports that answered a nonzero status
  std::vector<std::string> texts;  // the stored body's texts
};

// One session, one item: every import appended, then the body read back.
void Import(testsupport::TestDatabase& db, plat::NOTEID id, std::latch& start, ThreadRun& run) {
  auto session = std::make_unique<RAZAviZiredod>();
  auto item = std::make_unique<KavelRTItem>(session.get());
  if (item->Connect("", db.path().c_str(), id, "Body", 0, "") != 0) {
    run.failures = kImports;
    start.count_down();
    return;
  }
  KavelRTChunk* chunk = item->DefineChunk("Everything");
  start.arrive_and_wait();
  for (int round = 0; round < kImports; ++round)
    if (!chunk || chunk->AppendHTML("INLINE", Page(run.word, round).c_str(), "") != 0) ++run.failures;
  if (item->Save() != 0) ++run.failures;
  item.reset();
  testsupport::OpenNote note(db.handle(), id);
  for (const auto& r : testsupport::SplitRecords(testsupport::StoredRecords(note.handle(), "Body")))
    if (!r.Text().empty()) run.texts.push_back(r.Text());
}

bool Holds(const std::vector<std::string>& texts, const std::string& part) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

TEST(TwoThreads, EachImportStoresItsOwnHtml) {
  testsupport::TempDataDir dir;
  testsupport::TestDatabase first_db("first.nsf");
  testsupport::TestDatabase second_db("second.nsf");
  const plat::NOTEID first_id = first_db.AddDocument(
      {testsupport::TextItem("Subject", "x"), testsupport::CompositeItem("Body", CdStream::TextParagraphs({"start"}))});
  const plat::NOTEID second_id = second_db.AddDocument(
      {testsupport::TextItem("Subject", "x"), testsupport::CompositeItem("Body", CdStream::TextParagraphs({"start"}))});
  ThreadRun first{"alpha", 0, {}}, second{"omega", 0, {}};
  std::latch start(2);
  std::thread one([&] { Import(first_db, first_id, start, first); });
  std::thread two([&] { Import(second_db, second_id, start, second); });
  one.join();
  two.join();

  for (const ThreadRun* run : {&first, &second}) {
    const ThreadRun* other = run == &first ? &second : &first;
    SCOPED_TRACE(run->word);
    EXPECT_EQ(run->failures, 0);
    for (int round = 0; round < kImports; ++round)
      EXPECT_TRUE(Holds(run->texts, run->word + std::to_string(round))) << round;
    EXPECT_TRUE(Holds(run->texts, run->word + " cell & more"));
    EXPECT_TRUE(Holds(run->texts, run->word + " item"));
    EXPECT_FALSE(Holds(run->texts, other->word));
  }
}

}  // namespace
