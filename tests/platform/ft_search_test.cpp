// Full-text search: hits equal SQLite FTS5's (Python) on the same texts,
// before and after updates and deletions; the query language; bad queries.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/ft_query.h"
#include "platform/ftsearch.h"
#include "platform/idtable.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/profile.h"
#include "platform/status.h"
#include "platform/view.h"
#include "tests/platform/store_test_support.h"
#include "tests/support/python_reference.h"
#include "tests/support/view_notes.h"

namespace {

using namespace plat;
using Fields = std::map<std::string, std::string>;  // field -> UTF-8 text

// Sent to the reference as its column list; the names must match those used as keys in the stored
// documents.
const std::vector<std::string> kFields = {"Subject", "Body", "Tags"};

// Our query and the same question in FTS5's syntax over a table with one
// column per field ("!": every document but those matching).
struct QueryCase {
  // The query in this platform's syntax, passed to FTSearch.
  const char* ours;
  const char* reference;
};
// Words side by side mean AND, field names and words ignore case, accents are folded, and a hyphen
// splits a word, so e-mail equals the phrase "e mail". FTS5 has NOT only between two operands,
// hence the "!" form for a leading one. The final checks of the comparison test use rows 0 and 17
// by index, so new rows belong at the end.
const QueryCase kQueries[] = {
    {"report", "report"},
    {"REPORT", "report"},
    {"quarterly report", "quarterly AND report"},
    {"quarterly AND report", "quarterly AND report"},
    {"budget OR invoice", "budget OR invoice"},
    {"\"annual report\"", "\"annual report\""},
    {"rep*", "rep*"},
    {"\"annual rep\"*", "\"annual rep\" *"},
    {"report NOT draft", "report NOT draft"},
    {"NOT report", "!report"},
    {"(budget OR invoice) AND 2026", "(budget OR invoice) AND 2026"},
    {"[Subject] CONTAINS report", "Subject : report"},
    {"[tags] CONTAINS urgent OR [Body] CONTAINS urgent", "Tags : urgent OR Body : urgent"},
    {"cafe", "cafe"},
    {"Café", "cafe"},
    {"e-mail", "\"e mail\""},
    {"'; DROP TABLE notes; --", "\"'; DROP TABLE notes; --\""},
    {"nothingmatches", "nothingmatches"},
};

// Builds the bytes of a rich text item holding a single run of text, which is what the Body field
// is stored as.
std::string CompositeText(const std::string& text) {
  // A paragraph record, then one text record (font ID 0).
  std::string records = {static_cast<char>(129), 2};
  // The length covers the 8 header bytes and the text, low byte first, but not the padding added
  // below. Five characters give 13; with the paragraph record that makes 15 bytes, padded to 16.
  // More than 65527 bytes of text would overflow the word.
  const uint16_t length = static_cast<uint16_t>(8 + text.size());
  records += std::string{static_cast<char>(0x85), static_cast<char>(0xFF), static_cast<char>(length & 0xFF),
                         static_cast<char>(length >> 8), 0, 0, 0, 0};
  records += text;
  if (records.size() & 1) records.push_back(0);
  return records;
}

class FtSearchTest : public store_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    db_ = CreateDb();
  }

  // Writes the fields to a note, new when the ID is 0, and records the same change in docs_, the
  // model the reference is built from. Fields that are not given stay as they were in both. Each
  // field takes a different item type: Body is rich text, Tags a text list, the rest plain text.
  void Store(NOTEID id_or_zero, const Fields& fields) {
    NOTEHANDLE note = 0;
    if (id_or_zero)
      ASSERT_EQ(NoteOpen(db_, id_or_zero, OPEN_DEFAULT, &note), NOERROR);
    else
      ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
    for (const auto& [name, utf8] : fields) {
      const std::string text = Utf8ToLmbcs(utf8);
      // A new note has no such item yet: not-found is expected then.
      (void)ItemDelete(note, name.c_str(), static_cast<uint16_t>(name.size()));
      if (name == "Body") {
        const std::string records = CompositeText(text);
        // ItemAppend adds an item and does not replace one, so an update depends on the ItemDelete
        // above to get rid of the old Body.
        EXPECT_EQ(ItemAppend(note, 0, "Body", 4, TYPE_COMPOSITE, records.data(), static_cast<uint32_t>(records.size())), 0);
      } else if (name == "Tags") {
        // A list: entries split at ","
        size_t start = 0;
        bool first = true;
        for (;;) {
          // For "draft,internal" the first comma is at 5, giving "draft" and a new start of 6;
          // then none is found and the rest, "internal", is the last entry. A text without commas
          // gives one entry.
          const size_t comma = text.find(',', start);
          const std::string entry = text.substr(start, comma == std::string::npos ? comma : comma - start);
          if (first)
            EXPECT_EQ(ItemCreateTextList(note, "Tags", entry.data(), static_cast<uint16_t>(entry.size())), 0);
          else
            EXPECT_EQ(ItemAppendTextListEntry(note, "Tags", entry.data(), static_cast<uint16_t>(entry.size())), 0);
          first = false;
          if (comma == std::string::npos) break;
          start = comma + 1;
        }
      } else {
        EXPECT_EQ(ItemSetText(note, name.c_str(), text.data(), static_cast<uint16_t>(text.size())), 0);
      }
    }
    ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
    NOTEID id = 0;
    // Read after the update, when a new note has been given its ID.
    EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &id), 0);
    NoteClose(note);
    Fields& kept = docs_[id];
    for (const auto& [name, utf8] : fields) {
      std::string text = utf8;
      // The reference gets list entries on lines of their own, in place of the commas the test
      // writes.
      if (name == "Tags")
        for (char& c : text)
          if (c == ',') c = '\n';
      kept[name] = text;
    }
  }

  // Runs one query with a fresh search handle and returns the hits in the order of the ID table. A
  // limit of 0 means no limit and a view of 0 the whole database. The table is the caller's to
  // destroy, and its size must agree with the reported count.
  std::vector<NOTEID> Hits(const char* query, HCOLLECTION view = 0, uint16_t limit = 0) {
    HFTSEARCH search = 0;
    EXPECT_EQ(FTOpenSearch(&search), NOERROR);
    DHANDLE table = 0;
    uint32_t count = 0;
    const std::string lmbcs = Utf8ToLmbcs(query);
    const STATUS status = FTSearch(db_, &search, view, lmbcs.c_str(), FT_SEARCH_RET_IDTABLE, limit, &table, &count);
    EXPECT_EQ(status, NOERROR) << query;
    std::vector<NOTEID> ids;
    NOTEID id = 0;
    // The flag starts the scan on the first pass and continues it afterwards; without a table the
    // loop does not run.
    for (bool first = true; table && IdScan(table, first, &id); first = false) ids.push_back(id);
    EXPECT_EQ(ids.size(), count);
    if (table) IdDestroy(table);
    EXPECT_EQ(FTCloseSearch(search), 0);
    return ids;
  }

  // One round for the reference: the documents as they are and every query.
  cJSON* Round() const {
    // The returned tree belongs to the caller, which hangs it into the list of rounds. Note IDs
    // become decimal strings because JSON keys are text.
    cJSON* round = cJSON_CreateObject();
    cJSON* docs = cJSON_AddObjectToObject(round, "docs");
    for (const auto& [id, fields] : docs_) {
      cJSON* doc = cJSON_AddObjectToObject(docs, std::to_string(id).c_str());
      for (const auto& [name, text] : fields) cJSON_AddStringToObject(doc, name.c_str(), text.c_str());
    }
    cJSON* queries = cJSON_AddArrayToObject(round, "queries");
    for (const QueryCase& q : kQueries) cJSON_AddItemToArray(queries, cJSON_CreateString(q.reference));
    return round;
  }

  DBHANDLE db_ = 0;
  std::map<NOTEID, Fields> docs_;
};

TEST_F(FtSearchTest, HitsEqualTheReferenceBeforeAndAfterChanges) {
  const std::vector<Fields> corpus = {
      {{"Subject", "Quarterly report"}, {"Body", "The annual report for 2026 is attached."}},
      {{"Subject", "Draft report"}, {"Body", "A draft, not final."}, {"Tags", "draft,internal"}},
      {{"Subject", "Invoice 2026"}, {"Body", "Please pay the invoice."}, {"Tags", "urgent"}},
      {{"Subject", "Budget"}, {"Body", "Budget planning for 2027, urgent review."}},
      {{"Subject", "Café meeting"}, {"Body", "Meet at the café; send an e-mail first."}},
      {{"Subject", "Repairs"}, {"Body", "Reply about repairs and reports."}},
      {{"Subject", "Nothing"}, {"Body", "Plain words only."}},
  };
  for (const Fields& f : corpus) Store(0, f);
  // Indexed by round, then by query in the order of kQueries; the reference answers in the same
  // shape.
  std::vector<std::vector<std::vector<NOTEID>>> ours;
  cJSON* spec = cJSON_CreateObject();
  cJSON* fields = cJSON_AddArrayToObject(spec, "fields");
  for (const auto& f : kFields) cJSON_AddItemToArray(fields, cJSON_CreateString(f.c_str()));
  cJSON* rounds = cJSON_AddArrayToObject(spec, "rounds");
  // The searches and the snapshot of docs_ have to be taken together, since docs_ changes before
  // the reference runs.
  auto run_round = [&] {
    std::vector<std::vector<NOTEID>> hits;
    for (const QueryCase& q : kQueries) hits.push_back(Hits(q.ours));
    ours.push_back(hits);
    cJSON_AddItemToArray(rounds, Round());
  };
  run_round();  // the first search makes the index
  ASSERT_TRUE(FTIndexExists(db_));
  // Updates and deletions reach the index in their own transactions.
  const NOTEID first = docs_.begin()->first;
  Store(first, {{"Subject", "Invoice overdue"}, {"Body", "The draft invoice."}});
  // The third document in ID order. It must also leave docs_ by hand, because Store() adds to the
  // model but does not remove.
  const NOTEID deleted = std::next(docs_.begin(), 2)->first;
  ASSERT_EQ(NoteDelete(db_, deleted), NOERROR);
  docs_.erase(deleted);
  Store(0, {{"Subject", "New report"}, {"Tags", "urgent,budget"}});
  run_round();
  char* text = cJSON_PrintUnformatted(spec);
  // One Python run answers both rounds, after the last change; the JSON text must live until then.
  const std::string output = testsupport::RunPythonReference(
      "tests/platform/reference/fts_hits.py", text, root_ + "/fts_input.json");
  cJSON_free(text);
  cJSON_Delete(spec);
  cJSON* reference = cJSON_Parse(output.c_str());
  ASSERT_TRUE(cJSON_IsArray(reference)) << output;
  ASSERT_EQ(cJSON_GetArraySize(reference), static_cast<int>(ours.size()));
  for (size_t r = 0; r < ours.size(); ++r) {
    const cJSON* round = cJSON_GetArrayItem(reference, static_cast<int>(r));
    for (size_t q = 0; q < ours[r].size(); ++q) {
      std::vector<NOTEID> expected;
      const cJSON* id = nullptr;
      cJSON_ArrayForEach(id, cJSON_GetArrayItem(round, static_cast<int>(q))) {
        // The double holds a 32-bit ID exactly, whereas cJSON's integer field stops at the largest
        // int.
        expected.push_back(static_cast<NOTEID>(id->valuedouble));
      }
      EXPECT_EQ(ours[r][q], expected) << "round " << r << ": " << kQueries[q].ours;
    }
  }
  cJSON_Delete(reference);
  // At least some queries hit and some miss: the table tests something.
  EXPECT_FALSE(ours[1][0].empty());
  // Row 17 is the query "nothingmatches".
  EXPECT_TRUE(ours[1][17].empty());
}

// Three documents and a profile contain alpha. The test narrows the three hits by limit and by
// view, then asks for the count alone.
TEST_F(FtSearchTest, ViewsLimitsProfilesAndTheIdTableOption) {
  Store(0, {{"Subject", "alpha one"}, {"Tags", "keep"}});
  Store(0, {{"Subject", "alpha two"}});
  Store(0, {{"Subject", "alpha three"}, {"Tags", "keep"}});
  NOTEHANDLE profile = 0;
  ASSERT_EQ(ProfileOpen(db_, "Settings", 8, nullptr, 0, true, &profile), NOERROR);
  EXPECT_EQ(ItemSetText(profile, "Subject", "alpha profile", 13), 0);
  ASSERT_EQ(NoteUpdate(profile, 0), NOERROR);
  NoteClose(profile);
  const std::vector<NOTEID> all = Hits("alpha");
  ASSERT_EQ(all.size(), 3u);  // the profile is no document of the index
  EXPECT_EQ(Hits("alpha", 0, 2), (std::vector<NOTEID>{all[0], all[1]}));
  const NOTEID view = test_views::AddView(
      db_, {"Kept", "SELECT Tags = \"keep\"", false, {test_views::ColumnSpec("Subject", "S", true)}});
  HCOLLECTION collection = 0;
  ASSERT_EQ(ViewOpen(db_, view, 0, &collection), NOERROR);
  // The first and third documents have the tag, so the view cuts the second out of the hits.
  EXPECT_EQ(Hits("alpha", collection), (std::vector<NOTEID>{all[0], all[2]}));
  ViewClose(collection);
  HFTSEARCH search = 0;
  ASSERT_EQ(FTOpenSearch(&search), NOERROR);
  DHANDLE table = 0;
  uint32_t hits = 0;
  // The count is filled in even though no table was asked for.
  ASSERT_EQ(FTSearch(db_, &search, 0, "alpha", 0, 0, &table, &hits), NOERROR);
  EXPECT_EQ(hits, 3u);
  EXPECT_EQ(table, 0u);  // no table without the option
  EXPECT_EQ(FTCloseSearch(search), 0);
}

TEST_F(FtSearchTest, BadQueriesGiveTheSyntaxStatus) {
  Store(0, {{"Subject", "word"}});
  // Empty input, unbalanced parentheses, quotes and brackets, a field without CONTAINS or without
  // a name, operators lacking an operand, and misplaced stars. The star has to touch its word:
  // "rep*" is a prefix search, "word *" an error.
  const char* bad[] = {"", "   ", "(word", "word)", "\"open", "[Subject] word", "[] CONTAINS x",
                       "word AND", "OR word", "NOT", "*", "word **", "word *", "[Subject",
                       "a AND AND b"};
  for (const char* query : bad) {
    HFTSEARCH search = 0;
    EXPECT_EQ(FTOpenSearch(&search), 0);
    // Starts at a value other than 0 to show that a failed search sets the count itself.
    uint32_t hits = 9;
    EXPECT_EQ(FTSearch(db_, &search, 0, query, FT_SEARCH_RET_IDTABLE, 0, nullptr, &hits),
              ERR_QUERY_SYNTAX)
        << query;
    EXPECT_EQ(hits, 0u);
    EXPECT_EQ(FTCloseSearch(search), 0);
  }
  // The parentheses balance, so it is the nesting of 40 levels that is refused; the next query is
  // a single word refused for its length of 5000.
  std::string deep(40, '(');
  deep += "word" + std::string(40, ')');
  std::unique_ptr<ft::QueryNode> tree;
  EXPECT_EQ(ft::ParseQuery(deep, &tree), ERR_QUERY_SYNTAX);
  EXPECT_EQ(ft::ParseQuery(std::string(5000, 'a'), &tree), ERR_QUERY_SYNTAX);
  // The notes are all there whatever the query held.
  EXPECT_EQ(Hits("word").size(), 1u);
}

TEST_F(FtSearchTest, ParsedQueriesPrintInNormalForm) {
  // AND binds tighter than OR, which the printed parentheses make visible. Operators are read in
  // either case and printed in capitals, words are printed in quotes, and a quote inside a phrase
  // is doubled.
  const std::pair<const char*, const char*> cases[] = {
      {"a b OR c", "(\"a\" AND \"b\") OR \"c\""},
      {"NOT (x or y)", "NOT (\"x\" OR \"y\")"},
      {"[Subject] contains \"say \"\"hi\"\"\"*", "[Subject] CONTAINS \"say \"\"hi\"\"\"*"},
      {"rep* and not draft", "\"rep\"* AND NOT \"draft\""},
  };
  for (const auto& [query, printed] : cases) {
    std::unique_ptr<ft::QueryNode> tree;
    ASSERT_EQ(ft::ParseQuery(query, &tree), NOERROR) << query;
    EXPECT_EQ(ft::PrintQuery(*tree), printed);
    // The normal form parses to the same tree.
    std::unique_ptr<ft::QueryNode> again;
    ASSERT_EQ(ft::ParseQuery(ft::PrintQuery(*tree), &again), NOERROR);
    EXPECT_EQ(ft::PrintQuery(*again), printed);
  }
}

TEST_F(FtSearchTest, SeededQueriesGiveAStatusNeverACrash) {
  Store(0, {{"Subject", "some words here"}});
  // With a fixed seed a failure can be repeated. The numbers are reduced with % because the
  // library's distributions may differ between implementations, while the generator's sequence is
  // fixed.
  std::mt19937 random(20260124);
  // The last two characters are the two bytes of one UTF-8 letter, drawn separately, so queries
  // with broken sequences occur. Letters of the operators are included to form keywords now and
  // then.
  const std::string alphabet = "ab \"()[]*:ANDORNOTCONTAINS\t\\'%;-\xC3\xA9";
  for (int i = 0; i < 400; ++i) {
    std::string query;
    // Lengths run from 0 to 39, so the empty query can occur as well.
    const int length = static_cast<int>(random() % 40);
    for (int k = 0; k < length; ++k) query.push_back(alphabet[random() % alphabet.size()]);
    HFTSEARCH search = 0;
    EXPECT_EQ(FTOpenSearch(&search), 0);
    const STATUS status = FTSearch(db_, &search, 0, query.c_str(), FT_SEARCH_RET_IDTABLE, 0, nullptr, nullptr);
    EXPECT_TRUE(status == NOERROR || status == ERR_QUERY_SYNTAX) << query << " " << status;
    EXPECT_EQ(FTCloseSearch(search), 0);
  }
}

TEST_F(FtSearchTest, ASearchNeverClosedIsFreedWithItsDatabase) {
  Store(0, {{"Subject", "kept"}});
  HFTSEARCH search = 0;
  ASSERT_EQ(FTOpenSearch(&search), NOERROR);
  // Running a query ties the search to db_; this is what lets closing the database free it.
  ASSERT_EQ(FTSearch(db_, &search, 0, "kept", 0, 0, nullptr, nullptr), NOERROR);
  CloseDbs();
  // The handle is already gone, and closing it again reports that through the status.
  EXPECT_EQ(FTCloseSearch(search), ERR_INVALID_HANDLE);
  // A search never used on a database is the caller's to close.
  HFTSEARCH unused = 0;
  ASSERT_EQ(FTOpenSearch(&unused), NOERROR);
  EXPECT_EQ(FTCloseSearch(unused), NOERROR);
}

}  // namespace
