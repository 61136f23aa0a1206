// Storing a note rewrites only the item rows that changed: a row whose item
// is the same keeps its place in the file (its row ID), a changed one is
// written again, rows past the note's last item go, and what a reader gets
// back is the note as it was updated.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/item.h"
#include "platform/note.h"
#include "store_test_support.h"

using namespace plat;
using store_test::Append;
using store_test::DescribeItems;

namespace {

class ChangedRows : public store_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    db_ = CreateDb();
    // A trigger of the test's own notes the seq of every item row written.
    Exec("CREATE TABLE written(seq INTEGER);"
         "CREATE TRIGGER note_written AFTER INSERT ON items BEGIN INSERT INTO written VALUES (NEW.seq); END;");
  }
  void Exec(const char* sql) {
    sqlite3* conn = nullptr;
    ASSERT_EQ(sqlite3_open((data_dir_ + "/test.nsf").c_str(), &conn), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(conn, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(conn);
    sqlite3_close(conn);
  }
  // The seqs of the item rows written since the last call.
  std::vector<int64_t> Written() {
    std::vector<int64_t> seqs;
    sqlite3* conn = nullptr;
    EXPECT_EQ(sqlite3_open((data_dir_ + "/test.nsf").c_str(), &conn), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(conn, "SELECT seq FROM written ORDER BY rowid", -1, &query, nullptr);
    while (sqlite3_step(query) == SQLITE_ROW) seqs.push_back(sqlite3_column_int64(query, 0));
    sqlite3_finalize(query);
    sqlite3_exec(conn, "DELETE FROM written", nullptr, nullptr, nullptr);
    sqlite3_close(conn);
    return seqs;
  }
  int64_t RowCount(NOTEID id) {
    sqlite3* conn = nullptr;
    EXPECT_EQ(sqlite3_open((data_dir_ + "/test.nsf").c_str(), &conn), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(conn, "SELECT count(*) FROM items WHERE note_id = ?1", -1, &query, nullptr);
    sqlite3_bind_int64(query, 1, id);
    const int64_t count = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int64(query, 0) : -1;
    sqlite3_finalize(query);
    sqlite3_close(conn);
    return count;
  }
  std::vector<std::string> Stored(NOTEID id) {
    NOTEHANDLE note = 0;
    EXPECT_EQ(NoteOpen(db_, id, 0, &note), NOERROR);
    std::vector<std::string> items = DescribeItems(note);
    NoteClose(note);
    return items;
  }
  NOTEID Update(NOTEHANDLE note) {
    EXPECT_EQ(NoteUpdate(note, 0), NOERROR);
    NOTEID id = 0;
    EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &id), 0);
    EXPECT_EQ(Stored(id), DescribeItems(note));
    return id;
  }

  DBHANDLE db_ = 0;
};

using Seqs = std::vector<int64_t>;

TEST_F(ChangedRows, OnlyChangedItemRowsAreWrittenAgain) {
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
  for (const char* name : {"A", "B", "C", "D"})
    ASSERT_EQ(Append(note, name, TYPE_COMPOSITE, std::string(5000, name[0])), NOERROR);
  const NOTEID id = Update(note);
  EXPECT_EQ(Written(), (Seqs{0, 1, 2, 3}));  // a new note: every row

  Update(note);
  EXPECT_EQ(Written(), Seqs{});  // unchanged: none

  // D's value changes in its last byte only, at the same length.
  EXPECT_EQ(ItemDelete(note, "D", 1), 0);
  EXPECT_EQ(Append(note, "D", TYPE_COMPOSITE, std::string(4999, 'D') + "x"), 0);
  Update(note);
  EXPECT_EQ(Written(), Seqs{3});

  // B goes: the items after it move up one place and are written there.
  EXPECT_EQ(ItemDelete(note, "B", 1), 0);
  Update(note);
  EXPECT_EQ(Written(), (Seqs{1, 2}));
  EXPECT_EQ(RowCount(id), 3);
  NoteClose(note);
}

TEST_F(ChangedRows, TypeFlagsOrNameAloneMakeARowChange) {
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
  EXPECT_EQ(Append(note, "Same", TYPE_TEXT, "value"), 0);
  EXPECT_EQ(Append(note, "Flagged", TYPE_TEXT, "value"), 0);
  EXPECT_EQ(Append(note, "Typed", TYPE_TEXT, "value"), 0);
  EXPECT_EQ(Append(note, "Named", TYPE_TEXT, "value"), 0);
  Update(note);
  Written();
  ItemRef ref{};
  ASSERT_EQ(ItemFind(note, "Flagged", 7, &ref), NOERROR);
  ASSERT_EQ(ItemSetFlags(note, ref.item, ITEM_SUMMARY), NOERROR);
  Update(note);
  EXPECT_EQ(Written(), Seqs{1});
  EXPECT_EQ(ItemDelete(note, "Typed", 5), 0);
  EXPECT_EQ(Append(note, "Typed", TYPE_COMPOSITE, "value"), 0);  // now last, after Named
  EXPECT_EQ(ItemDelete(note, "Named", 5), 0);
  EXPECT_EQ(Append(note, "named", TYPE_TEXT, "value"), 0);
  Update(note);
  EXPECT_EQ(Written(), (Seqs{2, 3}));
  NoteClose(note);
}

}  // namespace
