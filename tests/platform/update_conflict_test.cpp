// An update over a note that another handle or process stored since it was
// read is refused with ERR_NOTE_CHANGED and keeps the other writer's change;
// reopening and repeating the change goes through, whether the other writer
// is another process or another thread.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "store_test_support.h"

using namespace plat;
using store_test::Append;
using store_test::DescribeItems;
using store_test::StoreTest;

namespace {

class UpdateConflict : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    DBHANDLE db = CreateDb();
    NOTEHANDLE note = 0;
    ASSERT_EQ(NoteCreate(db, &note), NOERROR);
    ASSERT_EQ(Append(note, "Start", TYPE_TEXT, "s"), NOERROR);
    ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
    EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &id_), 0);
    NoteClose(note);
  }

  // Opens the note, appends one item and stores it, reopening and repeating
  // while another writer got in first: the first status other than the
  // conflict, and how many conflicts there were.
  [[nodiscard]] STATUS AppendOnce(DBHANDLE db, const std::string& value, int* conflicts) {
    for (;;) {
      NOTEHANDLE note = 0;
      STATUS status = NoteOpen(db, id_, 0, &note);
      if (status == NOERROR) status = Append(note, "Line", TYPE_TEXT, value);
      if (status == NOERROR) status = NoteUpdate(note, 0);
      if (note) NoteClose(note);
      if (status != ERR_NOTE_CHANGED) return status;
      ++*conflicts;
    }
  }

  // One writer's rounds on a handle of its own on the file: the first
  // status other than the conflict.
  [[nodiscard]] STATUS AppendRounds(int writer, int rounds) {
    DBHANDLE db = 0;
    STATUS status = DbOpen("test.nsf", &db);
    int conflicts = 0;
    for (int round = 0; status == NOERROR && round < rounds; ++round)
      status = AppendOnce(db, std::to_string(writer) + "-" + std::to_string(round), &conflicts);
    if (db) DbClose(db);
    return status;
  }

  size_t CountLines(DBHANDLE db) {
    NOTEHANDLE note = 0;
    EXPECT_EQ(NoteOpen(db, id_, 0, &note), NOERROR);
    size_t lines = 0;
    for (const std::string& item : DescribeItems(note))
      if (item.rfind("Line", 0) == 0) ++lines;
    NoteClose(note);
    return lines;
  }

  NOTEID id_ = 0;
};

TEST_F(UpdateConflict, SecondHandleOpenedBeforeTheFirstSaveGetsTheConflict) {
  DBHANDLE db = OpenDb();
  NOTEHANDLE first = 0, second = 0;
  ASSERT_EQ(NoteOpen(db, id_, 0, &first), NOERROR);
  ASSERT_EQ(NoteOpen(db, id_, 0, &second), NOERROR);
  ASSERT_EQ(Append(first, "Line", TYPE_TEXT, "first"), NOERROR);
  ASSERT_EQ(Append(second, "Line", TYPE_TEXT, "second"), NOERROR);
  ASSERT_EQ(NoteUpdate(first, 0), NOERROR);
  EXPECT_EQ(NoteUpdate(second, 0), ERR_NOTE_CHANGED);
  // The first handle saves again over its own update.
  ASSERT_EQ(Append(first, "Line", TYPE_TEXT, "first again"), NOERROR);
  EXPECT_EQ(NoteUpdate(first, 0), NOERROR);
  EXPECT_EQ(CountLines(db), 2u);
  NoteClose(first);
  NoteClose(second);
  // A copy stored under the note's ID replaces it on purpose.
  NOTEHANDLE original = 0, copy = 0;
  ASSERT_EQ(NoteOpen(db, id_, 0, &original), NOERROR);
  ASSERT_EQ(NoteDuplicate(original, &copy), NOERROR);
  ASSERT_EQ(NoteUpdate(original, 0), NOERROR);
  EXPECT_EQ(NoteUpdate(copy, 0), NOERROR);
  NoteClose(original);
  NoteClose(copy);
}

// Two processes append to the same note in turns they do not agree on:
// every append of both is there at the end.
TEST_F(UpdateConflict, TwoProcessesAppendingLoseNothing) {
  constexpr int kRounds = 40;
  CloseDbs();
  pid_t children[2];
  for (int writer = 0; writer < 2; ++writer) {
    children[writer] = fork();
    ASSERT_GE(children[writer], 0);
    if (children[writer] != 0) continue;
    _exit(AppendRounds(writer, kRounds) == NOERROR ? 0 : 3);
  }
  for (pid_t child : children) {
    int wait_status = 0;
    ASSERT_EQ(waitpid(child, &wait_status, 0), child);
    ASSERT_TRUE(WIFEXITED(wait_status));
    EXPECT_EQ(WEXITSTATUS(wait_status), 0);
  }
  EXPECT_EQ(CountLines(OpenDb()), size_t(2 * kRounds));
}

// The same with two threads of one process, each with a handle of its own
// on the file (and the test's handle open all along).
TEST_F(UpdateConflict, TwoThreadsAppendingLoseNothing) {
  constexpr int kRounds = 40;
  DBHANDLE db = OpenDb();
  STATUS results[2] = {NOERROR, NOERROR};
  std::thread first([&] { results[0] = AppendRounds(0, kRounds); });
  std::thread second([&] { results[1] = AppendRounds(1, kRounds); });
  first.join();
  second.join();
  EXPECT_EQ(results[0], NOERROR);
  EXPECT_EQ(results[1], NOERROR);
  EXPECT_EQ(CountLines(db), size_t(2 * kRounds));
}

}  // namespace
