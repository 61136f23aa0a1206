// The store's file layer and the system's share one file's write-ahead log:
// a connection of either sees what the other committed, and a read
// transaction keeps its snapshot while the other writes, as two connections
// of one layer do.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/store_vfs.h"
#include "store_test_support.h"

namespace {

class StoreFileLayer : public store_test::StoreTest {
 protected:
  void TearDown() override {
    sqlite3_close(store_);
    sqlite3_close(system_);
    StoreTest::TearDown();
  }
  void Open() {
    const char* layer = plat::store::StoreFileLayer();
    ASSERT_NE(layer, nullptr);
    const std::string file = data_dir_ + "/shared.nsf";
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &store_, flags, layer), SQLITE_OK);
    Exec(store_, "PRAGMA journal_mode = WAL; CREATE TABLE t(v INTEGER)");
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &system_, flags, nullptr), SQLITE_OK);
  }
  static void Exec(sqlite3* conn, const char* sql) {
    ASSERT_EQ(sqlite3_exec(conn, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(conn);
  }
  static int64_t Sum(sqlite3* conn) {
    sqlite3_stmt* query = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(conn, "SELECT total(v) FROM t", -1, &query, nullptr), SQLITE_OK);
    const int64_t sum = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int64(query, 0) : -1;
    sqlite3_finalize(query);
    return sum;
  }
  sqlite3* store_ = nullptr;
  sqlite3* system_ = nullptr;
};

TEST_F(StoreFileLayer, SharesTheLogWithTheSystemLayer) {
  ASSERT_NO_FATAL_FAILURE(Open());
  struct Step {
    bool store_writes;
    int value;
  };
  int64_t expected = 0;
  for (const Step step : {Step{true, 1}, Step{false, 10}, Step{true, 100}, Step{false, 1000}}) {
    sqlite3* writer = step.store_writes ? store_ : system_;
    sqlite3* reader = step.store_writes ? system_ : store_;
    // The reader's open transaction keeps the state before the write...
    Exec(reader, "BEGIN");
    EXPECT_EQ(Sum(reader), expected);
    Exec(writer, ("INSERT INTO t VALUES (" + std::to_string(step.value) + ")").c_str());
    expected += step.value;
    EXPECT_EQ(Sum(reader), expected - step.value) << "the snapshot moved during a read";
    Exec(reader, "COMMIT");
    // ...and its next one sees it.
    EXPECT_EQ(Sum(reader), expected);
    EXPECT_EQ(Sum(writer), expected);
  }
}

}  // namespace
