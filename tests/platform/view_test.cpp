// Views: entries in collation order, categories, responses, reads in
// batches, key search, folders, the default view and the design collection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/store_testing.h"
#include "platform/view.h"
#include "tests/platform/store_test_support.h"
#include "tests/support/view_notes.h"

namespace {

using namespace plat;
using test_views::AddTextDocument;
using test_views::AddView;
using test_views::ColumnSpec;
using test_views::ViewSpec;

// One view entry as ReadAll() decodes it from the read buffer. A category row has NOTEID_CATEGORY
// in its id and class 0, since no note stands behind it. The level counts from 0, so a document
// directly under a top category has level 1, while indent tells how deep a response stands below
// its main document. An empty first_value can also mean that the first column holds something
// other than text.
struct Row {
  NOTEID id;
  uint16_t note_class;
  uint16_t indent;
  std::string first_value;  // text of the first column ("" when none)
  uint16_t level;
};

// Puts the low byte first, whatever the host's byte order, and needs no alignment: the bytes 34 12
// (hex) give 0x1234. The entries in a read buffer have varying lengths, so a word can start at any
// offset.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The high word is widened before the shift; as a plain int, a word of 0x8000 or more shifted by
// 16 would not fit.
uint32_t Dword(const uint8_t* p) { return Word(p) | static_cast<uint32_t>(Word(p + 2)) << 16; }

// Gives each test a database of its own and keeps a list of the collections opened through Open(),
// so a test can pass the handle straight on to ReadAll() and leave the closing to TearDown().
class ViewTest : public store_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    db_ = CreateDb();
  }
  void TearDown() override {
    // Collections are closed while the base class still has its store up. A test that closes one
    // itself must take it out of open_.
    for (HCOLLECTION c : open_) ViewClose(c);
    StoreTest::TearDown();
  }

  // Uses EXPECT because a gtest ASSERT returns without a value and so does not compile in a
  // function that returns a handle.
  HCOLLECTION Open(NOTEID view) {
    HCOLLECTION c = 0;
    EXPECT_EQ(ViewOpen(db_, view, 0, &c), NOERROR);
    open_.push_back(c);
    return c;
  }

  // Every entry in view order: ID, class, indent, first summary value, level.
  std::vector<Row> ReadAll(HCOLLECTION c) {
    std::vector<Row> rows;
    COLLECTIONPOSITION pos;
    ViewPositionFirst(&pos);
    // The first read starts on the first entry itself, so nothing is skipped.
    uint16_t skip_nav = NAVIGATE_CURRENT;
    uint32_t skip = 0;
    for (;;) {
      DHANDLE buffer = 0;
      uint32_t length = 0, returned = 0;
      uint16_t signal = 0;
      // The walk below expects exactly the parts named in this mask, in the order ID, class,
      // indent, summary values, position. Another flag here would shift the bytes after it, so
      // mask and walk must change together.
      EXPECT_EQ(ViewReadEntries(c, &pos, skip_nav, skip, NAVIGATE_NEXT, VIEW_ALL_ENTRIES,
                                READ_MASK_NOTEID | READ_MASK_NOTECLASS | READ_MASK_INDENTLEVELS |
                                    READ_MASK_SUMMARYVALUES | READ_MASK_INDEXPOSITION,
                                &buffer, &length, nullptr, &returned, &signal),
                NOERROR);
      const auto* p = static_cast<const uint8_t*>(buffer ? MemLock(buffer) : nullptr);
      for (uint32_t i = 0; i < returned; ++i) {
        Row row{};
        row.id = Dword(p);
        row.note_class = Word(p + 4);
        row.indent = Word(p + 6);
        p += 8;
        // The summary starts with its total length and the number of values, then has one length
        // word per value, then the values. With two columns the first value thus begins at byte 8.
        // The total includes this head, which is why p can advance by it from the start of the
        // summary.
        const uint16_t total = Word(p), count = Word(p + 2);
        const uint8_t* value = p + 4 + 2 * count;
        // A value's length includes its two-byte type word: "pear" has length 6, of which 4 bytes
        // are text. The check for at least 2 keeps the subtraction from going below zero.
        if (count > 0 && Word(p + 4) >= 2 && Word(value) == TYPE_TEXT)
          row.first_value.assign(reinterpret_cast<const char*>(value + 2), Word(p + 4) - 2);
        p += total;
        row.level = Word(p);
        // The position takes 4 bytes and then one 4-byte number for each level, counted from 0:
        // level 1 takes 4 + 8 = 12 bytes.
        p += 4 + 4 * (row.level + 1);
        rows.push_back(row);
      }
      if (buffer) {
        MemUnlock(buffer);
        MemFree(buffer);
      }
      if (!(signal & SIGNAL_MORE_TO_DO)) break;
      // After a batch the position rests on the last entry returned, so later reads step one entry
      // on. Without the step that entry would appear twice.
      skip_nav = NAVIGATE_NEXT;
      skip = 1;
    }
    return rows;
  }

  // Reduces rows to their first column, so one comparison checks both the order and the number of
  // entries.
  static std::vector<std::string> Values(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const Row& r : rows) out.push_back(r.first_value);
    return out;
  }

  DBHANDLE db_ = 0;
  std::vector<HCOLLECTION> open_;
};

TEST_F(ViewTest, SortsByCollationWithDirectionAndCase) {
  for (const char* s : {"pear", "Apple", "banana", "apple", "Cherry"})
    AddTextDocument(db_, {{"Subject", s}});
  // Descending order reverses the keys but not the ties: "Apple", stored before "apple", stays
  // ahead of it in both directions. With case-sensitive keys the two no longer tie, and the
  // lower-case form sorts first.
  struct Case {
    bool descending, case_sensitive;
    std::vector<std::string> expected;
  };
  // Case-insensitive keys tie "Apple" and "apple": note ID order decides.
  const Case cases[] = {
      {false, false, {"Apple", "apple", "banana", "Cherry", "pear"}},
      {true, false, {"pear", "Cherry", "banana", "Apple", "apple"}},
      {false, true, {"apple", "Apple", "banana", "Cherry", "pear"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    ColumnSpec column{"Subject", "Subject", true};
    column.descending = c.descending;
    column.case_sensitive = c.case_sensitive;
    const NOTEID view = AddView(db_, ViewSpec{"V" + std::to_string(n++), "SELECT @All", false, {column}});
    EXPECT_EQ(Values(ReadAll(Open(view))), c.expected);
  }
}

TEST_F(ViewTest, SelectionFormulaAndColumnFormulaDecide) {
  AddTextDocument(db_, {{"Form", "Memo"}, {"Subject", "b"}});
  // This document would sort first if the selection let it through, so a broken formula shows at
  // once.
  AddTextDocument(db_, {{"Form", "Other"}, {"Subject", "a"}});
  AddTextDocument(db_, {{"Form", "Memo"}, {"Subject", "c"}});
  ColumnSpec column{"Shown", "Shown", true};
  // No document has an item named "Shown"; the upper-case values can come only from this formula.
  column.formula = "@UpperCase(Subject)";
  const NOTEID view = AddView(db_, ViewSpec{"Memos", "SELECT Form = \"Memo\"", false, {column}});
  EXPECT_EQ(Values(ReadAll(Open(view))), (std::vector<std::string>{"B", "C"}));
}

TEST_F(ViewTest, CategoriesFileListValuesUnderEveryEntry) {
  const NOTEID one = AddTextDocument(db_, {{"Cat", "Blue"}, {"Subject", "one"}});
  // A list value: the document stands under both categories.
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
  EXPECT_EQ(ItemCreateTextList(note, "Cat", "Red", 3), 0);
  // "Red" comes first in the list, yet the view shows "Blue" first: categories follow the
  // collation, not the order of the list.
  EXPECT_EQ(ItemAppendTextListEntry(note, "Cat", "Blue", 4), 0);
  EXPECT_EQ(ItemSetText(note, "Subject", "two", 3), 0);
  ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
  NOTEID two = 0;
  EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &two), 0);
  NoteClose(note);
  ColumnSpec cat{"Cat", "", false, true};
  ColumnSpec subject{"Subject", "Subject", true};
  const NOTEID view = AddView(db_, ViewSpec{"ByCat", "SELECT @All", false, {cat, subject}});
  const std::vector<Row> rows = ReadAll(Open(view));
  // The five rows are Blue, one, two, Red, two.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].first_value, "Blue");
  EXPECT_TRUE(rows[0].id & NOTEID_CATEGORY);
  EXPECT_EQ(rows[0].note_class, 0);
  EXPECT_EQ(rows[1].id, one);
  EXPECT_EQ(rows[1].level, 1);
  EXPECT_EQ(rows[2].id, two);
  EXPECT_EQ(rows[3].first_value, "Red");
  EXPECT_EQ(rows[4].id, two);
  uint32_t documents = 0, entries = 0;
  // The handle was passed straight into ReadAll(), so it is fetched from the list where Open() put
  // it.
  ASSERT_EQ(ViewGetStats(open_.back(), &documents, &entries), NOERROR);
  // Counts places, not different notes: "two" stands under both categories and counts twice. The
  // entry count adds the two category rows to these three.
  EXPECT_EQ(documents, 3u);
  EXPECT_EQ(entries, 5u);
}

TEST_F(ViewTest, ResponsesStandIndentedUnderTheirParent) {
  const NOTEID b = AddTextDocument(db_, {{"Subject", "b"}});
  const NOTEID a = AddTextDocument(db_, {{"Subject", "a"}});
  const NOTEID reply = AddTextDocument(db_, {{"Subject", "z reply"}}, a);
  const NOTEID deep = AddTextDocument(db_, {{"Subject", "reply to reply"}}, reply);
  const NOTEID first_reply = AddTextDocument(db_, {{"Subject", "m reply"}}, a);
  // A response whose parent is not in the view is left out.
  const NOTEID other = AddTextDocument(db_, {{"Subject", "x"}, {"Form", "Hidden"}});
  AddTextDocument(db_, {{"Subject", "orphan"}}, other);
  // The orphan has no Form item and would pass this formula by itself; it drops out only because
  // its parent does not pass.
  const NOTEID view = AddView(db_, ViewSpec{"Threads", "SELECT Form != \"Hidden\"", false,
                                            {ColumnSpec{"Subject", "Subject", true}}});
  const std::vector<Row> rows = ReadAll(Open(view));
  std::vector<std::pair<NOTEID, uint16_t>> got;
  for (const Row& r : rows) got.emplace_back(r.id, r.indent);
  // Replies sort among their siblings, so "m reply" comes before "z reply" although it was saved
  // later. "reply to reply" follows its own parent instead of sorting between the two.
  EXPECT_EQ(got, (std::vector<std::pair<NOTEID, uint16_t>>{
                     {a, 0}, {first_reply, 1}, {reply, 1}, {deep, 2}, {b, 0}}));
  DHANDLE table = 0;
  ASSERT_EQ(NoteGetResponses(db_, a, &table), NOERROR);
  // Only direct responses are listed; the reply to the reply is not among them.
  EXPECT_EQ(IdEntries(table), 2u);
  EXPECT_TRUE(IdIsPresent(table, reply) && IdIsPresent(table, first_reply));
  IdDestroy(table);
  NOTEHANDLE note = 0;
  // The same table can be had by opening the note with this flag and reading its header.
  ASSERT_EQ(NoteOpen(db_, a, OPEN_RESPONSE_IDTABLE, &note), NOERROR);
  DHANDLE responses = 0;
  EXPECT_EQ(NoteGetHeader(note, NOTE_RESPONSES, &responses), 0);
  EXPECT_EQ(IdEntries(responses), 2u);
  NoteClose(note);
}

TEST_F(ViewTest, ThreadReadStaysWithinTheDocumentsDescendants) {
  const NOTEID a = AddTextDocument(db_, {{"Subject", "a"}});
  const NOTEID r1 = AddTextDocument(db_, {{"Subject", "r1"}}, a);
  const NOTEID r2 = AddTextDocument(db_, {{"Subject", "r2"}}, r1);
  AddTextDocument(db_, {{"Subject", "b"}});
  const NOTEID view = AddView(db_, ViewSpec{"T", "SELECT @All", false, {ColumnSpec{"Subject", "S", true}}});
  const HCOLLECTION c = Open(view);
  COLLECTIONPOSITION pos;
  ViewPositionFirst(&pos);
  DHANDLE buffer = 0;
  uint32_t returned = 0;
  // The position starts at "a" and the skip moves it to r1. The read then gives r1 and r2 and
  // stops before "b", which is not below "a".
  ASSERT_EQ(ViewReadEntries(c, &pos, NAVIGATE_NEXT, 1, NAVIGATE_ALL_DESCENDANTS, VIEW_ALL_ENTRIES,
                            READ_MASK_NOTEID, &buffer, nullptr, nullptr, &returned, nullptr),
            NOERROR);
  ASSERT_EQ(returned, 2u);
  // With READ_MASK_NOTEID alone the buffer is a plain array of IDs, so no walk as in ReadAll() is
  // needed.
  const auto* ids = static_cast<const NOTEID*>(MemLock(buffer));
  EXPECT_EQ(ids[0], r1);
  EXPECT_EQ(ids[1], r2);
  MemUnlock(buffer);
  MemFree(buffer);
  (void)a;
}

TEST_F(ViewTest, KeySearchCountsMatchesAndAnswersNoMatch) {
  for (const char* s : {"Smith", "smith", "Jones", "Smith", "Smithers"})
    AddTextDocument(db_, {{"Name", s}});
  const NOTEID view = AddView(db_, ViewSpec{"Names", "SELECT @All", false, {ColumnSpec{"Name", "Name", true}}});
  const HCOLLECTION c = Open(view);
  struct Case {
    const char* key;
    uint16_t flags;
    STATUS status;
    uint32_t count;
  };
  // The names hold "Smith" twice, "smith" once and "Smithers" once. Exact "Smith" therefore finds
  // 2, ignoring case adds "smith", and a partial "Smi" finds both "Smith" and "Smithers". Partial
  // and ignoring case together find all 4.
  const Case cases[] = {
      {"Smith", FIND_EXACT, NOERROR, 2},
      {"smith", FIND_CASE_INSENSITIVE, NOERROR, 3},
      {"Smi", FIND_PARTIAL, NOERROR, 3},
      {"smi", FIND_PARTIAL | FIND_CASE_INSENSITIVE, NOERROR, 4},
      {"Brown", FIND_EXACT, ERR_NO_MATCH, 0},
      {"smith", FIND_EXACT, NOERROR, 1},
  };
  for (const Case& k : cases) {
    COLLECTIONPOSITION pos{};
    // Starts at a wrong value so that a failed search must itself set the count to 0.
    uint32_t count = 99;
    EXPECT_EQ(ViewFindByKey(c, k.key, static_cast<uint16_t>(std::strlen(k.key)), k.flags, &pos, &count),
              k.status)
        << k.key;
    EXPECT_EQ(count, k.count) << k.key;
    if (k.status != NOERROR) continue;
    // The position is the first match: reading from it gives the matches.
    DHANDLE buffer = 0;
    uint32_t length = 0, returned = 0;
    ASSERT_EQ(ViewReadEntries(c, &pos, NAVIGATE_CURRENT, 0, NAVIGATE_NEXT, count,
                              READ_MASK_SUMMARYVALUES, &buffer, &length, nullptr, &returned, nullptr),
              NOERROR);
    EXPECT_EQ(returned, count);
    MemFree(buffer);
  }
}

TEST_F(ViewTest, ReadsAcrossBatchBordersOverFiftyThousandEntries) {
  // 25,000 documents, each under a category of its own: 50,000 entries.
  constexpr int kDocs = 25000;
  ASSERT_EQ(store::BeginBulkWrite(db_), NOERROR);
  std::vector<NOTEID> ids;
  for (int i = 0; i < kDocs; ++i) {
    char key[16];
    // The padding to six digits makes text order equal number order. The first document gets
    // k025000 and the last k000001, so view order is the reverse of storing order.
    std::snprintf(key, sizeof key, "k%06d", kDocs - i);  // stored in reverse order
    ids.push_back(AddTextDocument(db_, {{"Key", key}}));
  }
  ASSERT_EQ(store::EndBulkWrite(db_), NOERROR);
  const NOTEID view =
      AddView(db_, ViewSpec{"Big", "", false, {ColumnSpec{"Key", "", false, true}}});
  const HCOLLECTION c = Open(view);
  COLLECTIONPOSITION pos;
  ViewPositionFirst(&pos);
  std::vector<NOTEID> read;
  int batches = 0;
  uint16_t skip_nav = NAVIGATE_CURRENT;
  for (;;) {
    DHANDLE buffer = 0;
    uint32_t length = 0, returned = 0;
    uint16_t signal = 0;
    ASSERT_EQ(ViewReadEntries(c, &pos, skip_nav, skip_nav == NAVIGATE_NEXT ? 1 : 0, NAVIGATE_NEXT,
                              VIEW_ALL_ENTRIES, READ_MASK_NOTEID, &buffer, &length, nullptr,
                              &returned, &signal),
              NOERROR);
    ++batches;
    EXPECT_LE(length, VIEW_READ_BUFFER_LIMIT);
    const auto* p = static_cast<const NOTEID*>(MemLock(buffer));
    read.insert(read.end(), p, p + returned);
    MemUnlock(buffer);
    MemFree(buffer);
    if (!(signal & SIGNAL_MORE_TO_DO)) break;
    skip_nav = NAVIGATE_NEXT;
  }
  // At least four batches mean that reading resumed three times or more. With fewer documents or a
  // larger buffer limit, the borders might no longer be tested.
  EXPECT_GT(batches, 3);
  ASSERT_EQ(read.size(), static_cast<size_t>(2 * kDocs));
  for (int i = 0; i < kDocs; ++i) {
    // Category and document rows alternate, and category IDs number the categories from 1 in view
    // order. For i = 0 that is category 1, k000001, followed by the document stored last,
    // ids[24999].
    ASSERT_EQ(read[2 * i], NOTEID_CATEGORY | (i + 1)) << i;
    ASSERT_EQ(read[2 * i + 1], ids[kDocs - 1 - i]) << i;
  }
  COLLECTIONPOSITION found{};
  uint32_t count = 0;
  ASSERT_EQ(ViewFindByKey(c, "k020000", 7, FIND_EXACT, &found, &count), NOERROR);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(found.Level, 1);
  // Positions count from 1: k020000 is the 20,000th category, and its document is the first entry
  // below it. Level 1 shows that the search lands on the document, not on the category row.
  EXPECT_EQ(found.Tumbler[0], 20000u);
  EXPECT_EQ(found.Tumbler[1], 1u);
}

TEST_F(ViewTest, FoldersHoldWhatIsFiledInThem) {
  const NOTEID a = AddTextDocument(db_, {{"Subject", "a"}});
  const NOTEID b = AddTextDocument(db_, {{"Subject", "b"}});
  const NOTEID folder = AddView(db_, ViewSpec{"Saved", "", true, {ColumnSpec{"Subject", "S", true}}});
  const NOTEID view = AddView(db_, ViewSpec{"All", "", false, {}});
  DHANDLE table = 0;
  ASSERT_EQ(IdCreate(&table), NOERROR);
  EXPECT_EQ(IdInsert(table, b), 0);
  EXPECT_EQ(IdInsert(table, a), 0);
  ASSERT_EQ(FolderDocAdd(db_, folder, table), NOERROR);
  // Filing works on folders only; an ordinary view is refused.
  EXPECT_EQ(FolderDocAdd(db_, view, table), ERR_BAD_ARGUMENT);
  uint32_t count = 0;
  ASSERT_EQ(FolderDocCount(db_, folder, &count), NOERROR);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(Values(ReadAll(Open(folder))), (std::vector<std::string>{"a", "b"}));
  // The table now names only "a", so the removal leaves "b" in the folder.
  EXPECT_EQ(IdDeleteEntry(table, b), 0);
  ASSERT_EQ(FolderDocRemove(db_, folder, table), NOERROR);
  EXPECT_EQ(Values(ReadAll(Open(folder))), (std::vector<std::string>{"b"}));
  // An ID that is no document changes nothing.
  EXPECT_EQ(IdInsert(table, folder), 0);
  // The table holds "a" beside the bad ID. The count stays 1 afterwards, so the call files nothing
  // at all rather than the part that is valid.
  EXPECT_EQ(FolderDocAdd(db_, folder, table), ERR_NOTE_NOT_FOUND);
  ASSERT_EQ(FolderDocCount(db_, folder, &count), NOERROR);
  EXPECT_EQ(count, 1u);
  // A deleted document leaves the folder.
  ASSERT_EQ(NoteDelete(db_, b), NOERROR);
  ASSERT_EQ(FolderDocCount(db_, folder, &count), NOERROR);
  EXPECT_EQ(count, 0u);
  IdDestroy(table);
}

TEST_F(ViewTest, SpecialIdsOpenTheDefaultViewAndTheDesignCollection) {
  AddView(db_, ViewSpec{"Saved", "", true, {}});
  const NOTEID first = AddView(db_, ViewSpec{"First", "", false, {}});
  const NOTEID second = AddView(db_, ViewSpec{"Second", "", false, {}});
  NOTEHANDLE note = 0;
  NOTEID id = 0;
  // This special ID stands for the default view. While none is set, it leads to the first view;
  // the folder "Saved" is passed over although it was added earlier.
  ASSERT_EQ(NoteOpen(db_, 0x8008, OPEN_DEFAULT, &note), NOERROR);
  EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &id), 0);
  NoteClose(note);
  EXPECT_EQ(id, first);
  ASSERT_EQ(DbSetSpecialNoteID(db_, 0x8008, second), NOERROR);
  ASSERT_EQ(NoteOpen(db_, 0x8008, OPEN_DEFAULT, &note), NOERROR);
  EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &id), 0);
  NoteClose(note);
  EXPECT_EQ(id, second);
  EXPECT_EQ(NoteOpen(db_, 0x8004, OPEN_DEFAULT, &note), ERR_NOTE_NOT_FOUND);
  const std::vector<Row> design = ReadAll(Open(NOTE_ID_DESIGN_COLLECTION));
  // Folders and views are both listed, here in the order they were added and not by name.
  EXPECT_EQ(Values(design), (std::vector<std::string>{"Saved", "First", "Second"}));
  // The name is found although its case differs.
  ASSERT_EQ(ViewFindByName(db_, "second", &id), NOERROR);
  EXPECT_EQ(id, second);
}

TEST_F(ViewTest, UpdateSeesNewDocumentsAndLookupsListThem) {
  AddTextDocument(db_, {{"Key", "b"}});
  const NOTEID view = AddView(db_, ViewSpec{"Keys", "", false, {ColumnSpec{"Key", "Key", true}}});
  const HCOLLECTION c = Open(view);
  const NOTEID a = AddTextDocument(db_, {{"Key", "a"}});
  // An open collection keeps the entries it had when it was opened. The document saved since then
  // appears only after ViewUpdate().
  EXPECT_EQ(ReadAll(c).size(), 1u);
  ASSERT_EQ(ViewUpdate(c), NOERROR);
  EXPECT_EQ(Values(ReadAll(c)), (std::vector<std::string>{"a", "b"}));
  DHANDLE ids = 0;
  uint32_t count = 0;
  // The lookup takes the view's name, so it needs no open collection. It hands back a memory
  // handle with the IDs, which the caller frees.
  ASSERT_EQ(ViewLookupNotes(db_, "Keys", "A", 1, FIND_CASE_INSENSITIVE, &ids, &count), NOERROR);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(*static_cast<const NOTEID*>(MemLock(ids)), a);
  MemUnlock(ids);
  MemFree(ids);
  EXPECT_EQ(ViewLookupNotes(db_, "Keys", "zz", 2, FIND_EXACT, &ids, &count), ERR_NO_MATCH);
}

TEST_F(ViewTest, BadNavigatorsAndHandlesAreRefused) {
  const NOTEID view = AddView(db_, ViewSpec{"V", "", false, {}});
  const HCOLLECTION c = Open(view);
  COLLECTIONPOSITION pos;
  ViewPositionFirst(&pos);
  EXPECT_EQ(ViewReadEntries(c, &pos, 99, 0, NAVIGATE_NEXT, 1, READ_MASK_NOTEID, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
            ERR_BAD_ARGUMENT);
  EXPECT_EQ(ViewReadEntries(c, &pos, 0, 0, NAVIGATE_NEXT, 1, 0x10000, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
            ERR_BAD_ARGUMENT);
  ASSERT_EQ(ViewClose(c), NOERROR);
  // Keeps TearDown() from closing the same handle a second time.
  open_.clear();
  EXPECT_EQ(ViewClose(c), ERR_INVALID_HANDLE);
  // A refused read must still set this to 0, so that a caller looping over the returned entries
  // does nothing.
  uint32_t returned = 7;
  EXPECT_EQ(ViewReadEntries(c, &pos, 0, 0, NAVIGATE_NEXT, 1, READ_MASK_NOTEID, nullptr, nullptr,
                            nullptr, &returned, nullptr),
            ERR_INVALID_HANDLE);
  EXPECT_EQ(returned, 0u);
  HCOLLECTION none = 0;
  EXPECT_EQ(ViewOpen(db_, 0x7FFFFFF0, 0, &none), ERR_NOTE_NOT_FOUND);
}

}  // namespace
