/*
 * Exercises database files through their handles: creating, opening, locating and deleting them,
 * their titles and ids, note scans, and the sharing of one file between handles, threads and
 * connections. Each fixture test works in its own data directory, data_dir_, and looks at the
 * files there directly to check what the calls left on disk. The later tests depend on SQLite's
 * write-ahead log: whether the -wal file exists shows whether a connection is still open. A handle
 * opened with DbOpen or DbCreate is closed by the test itself, whereas CloseDbs closes those that
 * came from CreateDb.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "platform/database.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/store_db.h"
#include "platform/store_testing.h"
#include "store_test_support.h"

using namespace plat;
using store_test::StoreTest;

namespace {

// Ids are equal only when both halves match.
bool SameId(const TIMEDATE& a, const TIMEDATE& b) {
  return a.Innards[0] == b.Innards[0] && a.Innards[1] == b.Innards[1];
}

class Database : public StoreTest {};

}  // namespace

TEST_F(Database, CreateMakesParentFoldersAndRefusesAnExistingFile) {
  DBHANDLE db = CreateDb("mail/archive/jdoe.nsf", "John's mail");
  ASSERT_NE(db, 0u);
  EXPECT_TRUE(std::filesystem::is_regular_file(data_dir_ + "/mail/archive/jdoe.nsf"));
  DBHANDLE again = 0;
  // An existing file is refused, not overwritten, and the caller gets no handle.
  EXPECT_EQ(DbCreate("mail/archive/jdoe.nsf", "x", &again), ERR_EXISTS);
  EXPECT_EQ(again, 0u);
  DbInfo info;
  ASSERT_EQ(DbGetInfo(db, &info), NOERROR);
  EXPECT_STREQ(info.title, "John's mail");
  EXPECT_STREQ(info.info_text, "");
}

TEST_F(Database, PathFormsNameTheSameFile) {
  DBHANDLE created = CreateDb("mail/jdoe.nsf");
  DbInfo expected;
  ASSERT_EQ(DbGetInfo(created, &expected), NOERROR);
  const std::string absolute = data_dir_ + "/mail/jdoe.nsf";
  const std::string absolute_unclean = data_dir_ + "//mail/./x/../jdoe.nsf";
  // All these spellings lead to one file. Backslashes count as slashes, a server name before "!!"
  // is dropped, and empty or "." segments vanish. A ".." removes the segment before it by name
  // alone, since the test creates no folder x. Names such as "..x" and "..." are ordinary
  // segments, so the ".." after them takes them away.
  for (const char* path : {"mail/jdoe.nsf", "mail\\jdoe.nsf", "Server/Acme!!mail/jdoe.nsf",
                           "other!!mail\\jdoe.nsf", "./mail//jdoe.nsf", absolute.c_str(), absolute_unclean.c_str(),
                           "mail/./jdoe.nsf", "mail/x/../jdoe.nsf", "mail/..x/../jdoe.nsf", "mail/.../../jdoe.nsf",
                           "mail/.x/../jdoe.nsf", "mail/jdoe.nsf/", "mail/jdoe.nsf/.", "mail/jdoe.nsf//",
                           "mail\\x\\..\\jdoe.nsf"}) {
    DBHANDLE db = 0;
    ASSERT_EQ(DbOpen(path, &db), NOERROR) << path;
    DbInfo info;
    ASSERT_EQ(DbGetInfo(db, &info), NOERROR);
    EXPECT_TRUE(SameId(info.replica_id, expected.replica_id)) << path;
    char rel[64];
    ASSERT_EQ(DbGetPath(db, rel, sizeof rel), NOERROR);
    // The path is given back in one clean form, relative to the data directory, however the file
    // was named on opening.
    EXPECT_STREQ(rel, "mail/jdoe.nsf") << path;
    char full[512];
    ASSERT_EQ(DbGetFilePath(db, full, sizeof full), NOERROR);
    EXPECT_EQ(std::string(full), absolute);
    // Closed in every round, so each spelling is opened anew.
    DbClose(db);
  }
}

TEST_F(Database, OpenFailuresGiveTheirStatus) {
  // Starts with a nonzero value to show that a failed open sets the handle to 0.
  DBHANDLE db = 123;
  EXPECT_EQ(DbOpen("missing.nsf", &db), ERR_NO_SUCH_DATABASE);
  EXPECT_EQ(db, 0u);
  EXPECT_EQ(DbOpen("", &db), ERR_BAD_ARGUMENT);
  EXPECT_EQ(DbOpen(nullptr, &db), ERR_BAD_ARGUMENT);
  EXPECT_EQ(DbOpen("server!!", &db), ERR_BAD_ARGUMENT);
  EXPECT_EQ(DbOpen("x.nsf", nullptr), ERR_BAD_ARGUMENT);
  // A folder whose name ends like a database is still not one.
  std::filesystem::create_directories(data_dir_ + "/folder.nsf");
  EXPECT_EQ(DbOpen("folder.nsf", &db), ERR_NO_SUCH_DATABASE);
}

TEST_F(Database, DataDirectoryComesFromTheEnvironmentElseDataUnderTheCurrentFolder) {
  EXPECT_EQ(DataDirectory(), data_dir_);
  unsetenv("NOTES_DATA_DIR");
  EXPECT_EQ(DataDirectory(), std::filesystem::current_path().string() + "/data");
  // The environment belongs to the whole process, so the variable is put back for whatever runs
  // next.
  setenv("NOTES_DATA_DIR", data_dir_.c_str(), 1);
}

TEST(NetPathJoin, JoinsServerAndPathWithinTheBuffer) {
  struct Case {
    const char* server;
    const char* path;
    size_t size;
    STATUS status;
    const char* joined;
  } cases[] = {
      {"Acme/Srv", "mail/a.nsf", 64, NOERROR, "Acme/Srv!!mail/a.nsf"},
      {"", "mail/a.nsf", 64, NOERROR, "mail/a.nsf"},
      {nullptr, "a.nsf", 64, NOERROR, "a.nsf"},
      {"S", "a.nsf", 9, NOERROR, "S!!a.nsf"},  // exactly fits with its terminator
      {"S", "a.nsf", 8, ERR_BAD_ARGUMENT, nullptr},
      {"S", "", 64, ERR_BAD_ARGUMENT, nullptr},
      {"S", nullptr, 64, ERR_BAD_ARGUMENT, nullptr},
  };
  // Without a server, null or empty, the path stands alone and no "!!" is written. A missing or
  // empty path is refused.
  for (const Case& c : cases) {
    char out[64] = "untouched";
    // The size passed is the one under test and not the real size of the buffer, which is 64 in
    // every case. "S!!a.nsf" has 8 characters, so 9 is enough and 8 is not.
    EXPECT_EQ(NetPathJoin(c.server, c.path, out, c.size), c.status) << (c.path ? c.path : "null");
    if (c.joined) {
      EXPECT_STREQ(out, c.joined);
    }
  }
}

TEST_F(Database, IdsAreUniqueAndTitleInfoAndReplicaPersist) {
  DBHANDLE a = CreateDb("a.nsf", "A");
  DBHANDLE b = CreateDb("b.nsf", "B");
  DbInfo ia, ib;
  ASSERT_EQ(DbGetInfo(a, &ia), NOERROR);
  ASSERT_EQ(DbGetInfo(b, &ib), NOERROR);
  std::set<uint64_t> ids;
  for (const TIMEDATE& id : {ia.replica_id, ia.database_id, ib.replica_id, ib.database_id})
    ids.insert(uint64_t{id.Innards[1]} << 32 | id.Innards[0]);
  EXPECT_EQ(ids.size(), 4u);

  std::string long_title(300, 't');
  // Setting an overlong title succeeds; on reading, it is cut to what the field holds beside its
  // terminator.
  ASSERT_EQ(DbSetTitle(a, long_title.c_str()), NOERROR);
  ASSERT_EQ(DbSetInfoText(a, "category|template"), NOERROR);
  // Gives both databases the same replica id. The database id must not change with it, which the
  // last check confirms.
  ASSERT_EQ(DbSetReplicaID(a, ib.replica_id), NOERROR);
  CloseDbs();
  DBHANDLE reopened = OpenDb("a.nsf");
  DbInfo info;
  ASSERT_EQ(DbGetInfo(reopened, &info), NOERROR);
  EXPECT_EQ(std::string(info.title), long_title.substr(0, sizeof info.title - 1));
  EXPECT_STREQ(info.info_text, "category|template");
  EXPECT_TRUE(SameId(info.replica_id, ib.replica_id));
  EXPECT_TRUE(SameId(info.database_id, ia.database_id));
}

TEST_F(Database, PathOutputIsCutAndReported) {
  DBHANDLE db = CreateDb("folder/long-name.nsf");
  char small[8];
  // The buffer takes 7 characters and the terminator, so "folder/" is written and the cut is
  // reported.
  EXPECT_EQ(DbGetPath(db, small, sizeof small), ERR_TRUNCATED);
  EXPECT_STREQ(small, "folder/");
  // With size 0 there is no room even for the terminator.
  EXPECT_EQ(DbGetPath(db, small, 0), ERR_BAD_ARGUMENT);
}

TEST_F(Database, ClosedAndZeroHandlesAreRefused) {
  DBHANDLE db = 0;
  ASSERT_EQ(DbCreate("x.nsf", "X", &db), NOERROR);
  ASSERT_EQ(DbClose(db), NOERROR);
  DbInfo info;
  char path[64];
  NOTEID id;
  ORIGINATORID oid;
  // Both kinds of bad handle must give the same answer: 0, which is never valid, and a number that
  // was valid until it was closed. Nothing is opened in between, so the closed number cannot have
  // been given out again.
  for (DBHANDLE bad : {DBHANDLE{0}, db}) {
    EXPECT_EQ(DbClose(bad), ERR_INVALID_HANDLE);
    EXPECT_EQ(DbGetInfo(bad, &info), ERR_INVALID_HANDLE);
    EXPECT_EQ(DbSetTitle(bad, "t"), ERR_INVALID_HANDLE);
    EXPECT_EQ(DbGetPath(bad, path, sizeof path), ERR_INVALID_HANDLE);
    EXPECT_EQ(DbGetSpecialNoteID(bad, 0x8004, &id), ERR_INVALID_HANDLE);
    EXPECT_EQ(DbNewOriginatorID(bad, &oid), ERR_INVALID_HANDLE);
    EXPECT_EQ(DbScanNotes(bad, NOTE_CLASS_ALL, [](void*, NOTEID, uint16_t) -> STATUS { return 0; },
                          nullptr),
              ERR_INVALID_HANDLE);
  }
}

TEST_F(Database, DeleteRemovesTheFileButNotAnOpenOneOrAForeignFile) {
  DBHANDLE db = CreateDb("gone.nsf");
  // An open handle blocks the delete, and the file stays.
  EXPECT_EQ(DbDelete("gone.nsf"), ERR_DB_BUSY);
  CloseDbs();
  EXPECT_EQ(DbDelete("gone.nsf"), NOERROR);
  EXPECT_FALSE(std::filesystem::exists(data_dir_ + "/gone.nsf"));
  // The write-ahead log has to go with the file, or it would be left behind next to a later
  // database of the same name.
  EXPECT_FALSE(std::filesystem::exists(data_dir_ + "/gone.nsf-wal"));
  EXPECT_EQ(DbDelete("gone.nsf"), ERR_NO_SUCH_DATABASE);
  store_test::WriteFile(data_dir_ + "/notes.nsf", "just some text, not a database\n");
  // The content is checked before anything is removed, so a file that is not a database survives.
  EXPECT_EQ(DbDelete("notes.nsf"), ERR_CORRUPT_DATABASE);
  EXPECT_TRUE(std::filesystem::exists(data_dir_ + "/notes.nsf"));
  (void)db;
}

TEST_F(Database, LocateByReplicaIdSearchesBelowTheFolder) {
  DBHANDLE target = CreateDb("apps/sales/orders.nsf");
  CreateDb("apps/other.nsf");
  CreateDb("top.ntf");
  // A file that cannot be read as a database lies in the searched folder; the search has to pass
  // over it and go on.
  store_test::WriteFile(data_dir_ + "/apps/broken.nsf", "not a database");
  DbInfo info;
  ASSERT_EQ(DbGetInfo(target, &info), NOERROR);
  char path[256];
  ASSERT_EQ(DbLocateByReplicaID("", info.replica_id, path, sizeof path), NOERROR);
  EXPECT_STREQ(path, "apps/sales/orders.nsf");
  // The folder narrows the search, but the path found is still relative to the data directory.
  ASSERT_EQ(DbLocateByReplicaID("apps", info.replica_id, path, sizeof path), NOERROR);
  EXPECT_STREQ(path, "apps/sales/orders.nsf");
  EXPECT_EQ(DbLocateByReplicaID("apps\\sales", info.replica_id, path, sizeof path), NOERROR);

  TIMEDATE unknown{{1, 2}};
  EXPECT_EQ(DbLocateByReplicaID(nullptr, unknown, path, sizeof path), ERR_NO_SUCH_DATABASE);
  // A folder that does not exist gives the same status as a search without a match.
  EXPECT_EQ(DbLocateByReplicaID("no-such-folder", info.replica_id, path, sizeof path),
            ERR_NO_SUCH_DATABASE);
  char tiny[4];
  EXPECT_EQ(DbLocateByReplicaID("", info.replica_id, tiny, sizeof tiny), ERR_TRUNCATED);
}

TEST_F(Database, SpecialNotesAreSetReadAndDroppedWithTheirNote) {
  DBHANDLE db = CreateDb();
  NOTEID form = store_test::StoreNote(db, NOTE_CLASS_FORM, {{"$TITLE", "Memo"}});
  NOTEID found = 0;
  EXPECT_EQ(DbGetSpecialNoteID(db, 0x8004, &found), ERR_NOTE_NOT_FOUND);
  // An id that belongs to no note is refused, so nothing is recorded.
  EXPECT_EQ(DbSetSpecialNoteID(db, 0x8004, form + 400), ERR_NOTE_NOT_FOUND);
  ASSERT_EQ(DbSetSpecialNoteID(db, 0x8004, form), NOERROR);
  ASSERT_EQ(DbGetSpecialNoteID(db, 0x8004, &found), NOERROR);
  EXPECT_EQ(found, form);
  EXPECT_EQ(DbGetSpecialNoteID(db, NOTE_CLASS_ICON, &found), ERR_NOTE_NOT_FOUND);
  // Deleting the note is enough; the special entry needs no separate call to clear it.
  ASSERT_EQ(NoteDelete(db, form), NOERROR);
  EXPECT_EQ(DbGetSpecialNoteID(db, 0x8004, &found), ERR_NOTE_NOT_FOUND);
}

TEST_F(Database, ScanVisitsMatchingClassesInIdOrderAndStopsOnRequest) {
  DBHANDLE db = CreateDb();
  NOTEID doc1 = store_test::StoreNote(db, NOTE_CLASS_DOCUMENT, {});
  NOTEID form = store_test::StoreNote(db, NOTE_CLASS_FORM, {});
  NOTEID view = store_test::StoreNote(db, NOTE_CLASS_VIEW, {});
  NOTEID doc2 = store_test::StoreNote(db, NOTE_CLASS_DOCUMENT, {});
  struct Seen {
    std::vector<NOTEID> ids;
    // Higher than the number of notes in this test, so by default the scan is never stopped.
    size_t stop_after = 99;
  };
  auto collect = [](void* ctx, NOTEID id, uint16_t) -> STATUS {
    auto* seen = static_cast<Seen*>(ctx);
    seen->ids.push_back(id);
    // Any status but NOERROR ends the scan and is handed back by DbScanNotes, which is how the
    // caller can tell a stopped scan from a finished one.
    return seen->ids.size() >= seen->stop_after ? ERR_NO_MORE_ENTRIES : NOERROR;
  };
  Seen all;
  ASSERT_EQ(DbScanNotes(db, NOTE_CLASS_ALL, collect, &all), NOERROR);
  EXPECT_EQ(all.ids, (std::vector<NOTEID>{doc1, form, view, doc2}));
  Seen design;
  // Classes are bits, so several can be asked for in one scan.
  ASSERT_EQ(DbScanNotes(db, NOTE_CLASS_FORM | NOTE_CLASS_VIEW, collect, &design), NOERROR);
  EXPECT_EQ(design.ids, (std::vector<NOTEID>{form, view}));
  Seen stopped;
  stopped.stop_after = 2;
  EXPECT_EQ(DbScanNotes(db, NOTE_CLASS_ALL, collect, &stopped), ERR_NO_MORE_ENTRIES);
  EXPECT_EQ(stopped.ids.size(), 2u);
}

TEST_F(Database, ScanCallbackMayDeleteTheNotesItVisits) {
  DBHANDLE db = CreateDb();
  for (int i = 0; i < 5; ++i) store_test::StoreNote(db, NOTE_CLASS_DOCUMENT, {});
  struct Ctx {
    // The callback is a lambda without captures, so the handle travels with the counter through
    // the context pointer.
    DBHANDLE db;
    int deleted = 0;
  } ctx{db};
  ASSERT_EQ(DbScanNotes(db, NOTE_CLASS_DOCUMENT,
                        [](void* p, NOTEID id, uint16_t) -> STATUS {
                          auto* c = static_cast<Ctx*>(p);
                          // Adds 1 for each successful delete. A total of 5 shows that removing
                          // the current note neither skips a later one nor ends the scan.
                          c->deleted += NoteDelete(c->db, id) == NOERROR;
                          return NOERROR;
                        },
                        &ctx),
            NOERROR);
  EXPECT_EQ(ctx.deleted, 5);
}

TEST_F(Database, NewOriginatorIdsAreUnique) {
  DBHANDLE db = CreateDb();
  std::set<std::string> unids;
  for (int i = 0; i < 200; ++i) {
    ORIGINATORID oid;
    ASSERT_EQ(DbNewOriginatorID(db, &oid), NOERROR);
    // A new id has not been through any update yet, so its sequence starts at 0.
    EXPECT_EQ(oid.Sequence, 0u);
    // Takes the leading bytes of the id, as many as a universal note id has, and leaves out the
    // sequence fields, which could not tell two notes apart here.
    unids.insert(std::string(reinterpret_cast<const char*>(&oid), sizeof(UNIVERSALNOTEID)));
  }
  EXPECT_EQ(unids.size(), 200u);
}

// Handles on one file share its open state: what one writes the other reads,
// each keeps working when another closes, and a bulk write left open by a
// handle that closes is undone without ending the other handles' work.
TEST_F(Database, HandlesOnOneFileShareItsStateAndOutliveEachOther) {
  DBHANDLE first = CreateDb("shared.nsf", "Before");
  DBHANDLE second = 0;
  ASSERT_EQ(DbOpen("shared.nsf", &second), NOERROR);
  ASSERT_EQ(DbSetTitle(first, "After"), NOERROR);
  DbInfo info;
  ASSERT_EQ(DbGetInfo(second, &info), NOERROR);
  EXPECT_STREQ(info.title, "After");

  // The bulk write is opened through the second handle and never ended, so closing that handle has
  // to undo the title set inside it.
  ASSERT_EQ(store::BeginBulkWrite(second), NOERROR);
  ASSERT_EQ(DbSetTitle(second, "Never kept"), NOERROR);
  EXPECT_EQ(DbClose(second), NOERROR);
  ASSERT_EQ(DbGetInfo(first, &info), NOERROR);
  EXPECT_STREQ(info.title, "After");
  // This write succeeds only if no half-open bulk write was left on the shared state.
  ASSERT_EQ(DbSetTitle(first, "Kept"), NOERROR);

  DBHANDLE third = 0;
  ASSERT_EQ(DbOpen("shared.nsf", &third), NOERROR);
  CloseDbs();  // closes `first`; `third` goes on
  ASSERT_EQ(DbGetInfo(third, &info), NOERROR);
  EXPECT_STREQ(info.title, "Kept");
  // One remaining handle is enough to keep the file from being deleted, whichever handle created
  // it.
  EXPECT_EQ(DbDelete("shared.nsf"), ERR_DB_BUSY);
  EXPECT_EQ(DbClose(third), NOERROR);
  EXPECT_EQ(DbDelete("shared.nsf"), NOERROR);
}

// Statements are prepared once per shared connection; a query that another
// handle (or an outer loop) is still stepping is not reset under it.
TEST_F(Database, AQueryInUseByAnotherHandleIsNotResetUnderIt) {
  DBHANDLE first = CreateDb("nested.nsf", "Nested");
  for (int i = 0; i < 3; ++i) {
    NOTEHANDLE note = 0;
    ASSERT_EQ(NoteCreate(first, &note), NOERROR);
    ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
    ASSERT_EQ(NoteClose(note), NOERROR);
  }
  DBHANDLE second = 0;
  ASSERT_EQ(DbOpen("nested.nsf", &second), NOERROR);
  // Both loops use the same text, so the inner one asks for the very statement the outer one is
  // stepping.
  static const char kNotes[] = "SELECT note_id FROM notes ORDER BY note_id";
  int outer_rows = 0;
  {
    // The block ends the outer query's life before the same text is used again below.
    store::Sql outer(*store::GetDatabase(first), kNotes);
    while (outer.Step() == SQLITE_ROW) {
      ++outer_rows;
      // Runs to its end once per outer row. If it reset the outer statement, that one would start
      // again from its first row and the loop would not end as expected.
      store::Sql inner(*store::GetDatabase(second), kNotes);
      int inner_rows = 0;
      while (inner.Step() == SQLITE_ROW) ++inner_rows;
      EXPECT_GE(inner_rows, 3);
    }
  }
  EXPECT_GE(outer_rows, 3) << "the outer query ran to its end";
  // Afterwards the cached statement serves both handles again.
  store::Sql again(*store::GetDatabase(second), kNotes);
  EXPECT_EQ(again.Step(), SQLITE_ROW);
  EXPECT_EQ(DbClose(second), NOERROR);
}

// A thread keeps a database's connection open after its last handle closed,
// for its next open of the file, until the thread ends or it is told to
// close it (as a session does at its end). The last connection of a file
// takes the file's write-ahead log with it as it closes.
TEST_F(Database, AKeptConnectionClosesWithItsThreadOrWhenAsked) {
  const std::string log = data_dir_ + "/kept.nsf-wal";
  // The new thread has its own kept connections, and join returns only after they are gone. Inside
  // it the log still exists after DbClose, which shows that closing the handle did not close the
  // connection.
  std::thread([&log] {
    DBHANDLE db = 0;
    ASSERT_EQ(DbCreate("kept.nsf", "Kept", &db), NOERROR);
    ASSERT_EQ(DbSetTitle(db, "Changed"), NOERROR);
    EXPECT_EQ(DbClose(db), NOERROR);
    EXPECT_TRUE(std::filesystem::exists(log));
  }).join();
  EXPECT_FALSE(std::filesystem::exists(log));

  // The same again on the test's own thread, which does not end, so the connection has to be
  // closed by request.
  DBHANDLE db = 0;
  ASSERT_EQ(DbOpen("kept.nsf", &db), NOERROR);
  ASSERT_EQ(DbSetTitle(db, "Again"), NOERROR);
  EXPECT_EQ(DbClose(db), NOERROR);
  EXPECT_TRUE(std::filesystem::exists(log));
  DbCloseIdleConnections();
  EXPECT_FALSE(std::filesystem::exists(log));
  ASSERT_EQ(DbOpen("kept.nsf", &db), NOERROR);
  DbInfo info;
  ASSERT_EQ(DbGetInfo(db, &info), NOERROR);
  // The log is gone but the title is not: its content was moved into the database file as the
  // connection closed.
  EXPECT_STREQ(info.title, "Again");
  EXPECT_EQ(DbClose(db), NOERROR);
}

// A file deleted behind the thread's back and made again under its name is
// another database: the thread's kept connection of the old file is not
// used for it, and closing that connection leaves the new file's log (and
// what it holds) alone.
TEST_F(Database, AFileMadeAgainUnderItsNameIsNotReadThroughTheOldConnection) {
  const std::string file = data_dir_ + "/again.nsf";
  DBHANDLE db = 0;
  ASSERT_EQ(DbCreate("again.nsf", "Old", &db), NOERROR);
  EXPECT_EQ(DbClose(db), NOERROR);
  // The empty suffix stands for the database file itself. Removing a file that does not exist is
  // no error, so it does not matter which of the three are there.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);

  ASSERT_EQ(DbCreate("again.nsf", "New", &db), NOERROR);
  // A second write, so that the new database holds a change that would be lost if its log were
  // removed along with the old connection.
  ASSERT_EQ(DbSetTitle(db, "Newer"), NOERROR);
  EXPECT_EQ(DbClose(db), NOERROR);
  ASSERT_EQ(DbOpen("again.nsf", &db), NOERROR);
  DbInfo info;
  ASSERT_EQ(DbGetInfo(db, &info), NOERROR);
  EXPECT_STREQ(info.title, "Newer");
  EXPECT_EQ(DbClose(db), NOERROR);

  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
  // With the file gone, a kept connection must not make the open succeed.
  EXPECT_EQ(DbOpen("again.nsf", &db), ERR_NO_SUCH_DATABASE);
}

// A writer that holds the file for more than two seconds without writing
// makes a call that needs to write give up: it answers that the database
// is busy, and stores nothing.
TEST_F(Database, AWriterHoldingTheFileTooLongMakesAWriteAnswerBusy) {
  DBHANDLE db = CreateDb("held.nsf", "Before");
  // Both flags are shared between the two threads, so they are atomic.
  std::atomic<bool> holding{false}, answered{false};
  std::thread holder([&] {
    sqlite3* conn = nullptr;
    EXPECT_EQ(sqlite3_open((data_dir_ + "/held.nsf").c_str(), &conn), SQLITE_OK);
    // Takes the write lock at once, without writing anything.
    EXPECT_EQ(sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    holding = true;
    // Holds the lock until the main thread has its answer, but for at most 10 seconds (1000 sleeps
    // of 10 ms), so a call that waits without limit fails the test and does not hang it.
    for (int waited = 0; !answered && waited < 10000; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(conn);
  });
  while (!holding) std::this_thread::yield();
  // The lock is known to be held by now and is released only after the answer, so the call cannot
  // succeed by waiting for it.
  EXPECT_EQ(DbSetTitle(db, "After"), ERR_DB_BUSY);
  answered = true;
  // After the join the lock is released and the other connection closed, so the read below shows
  // only what was stored.
  holder.join();
  DbInfo info;
  ASSERT_EQ(DbGetInfo(db, &info), NOERROR);
  EXPECT_STREQ(info.title, "Before");
}
