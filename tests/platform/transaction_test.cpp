// A note is written in one transaction: a failed or interrupted update
// leaves the stored note as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/attach.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/store_testing.h"
#include "store_test_support.h"

using namespace plat;
using store_test::Append;
using store_test::DescribeItems;
using store_test::StoreTest;

namespace {

constexpr STATUS kInjected = ERR_IO;

struct FailAt {
  uint32_t step;
};

[[nodiscard]] STATUS FailAtStep(void* ctx, uint32_t step) {
  if (step == static_cast<FailAt*>(ctx)->step) return kInjected;
  return NOERROR;
}

[[nodiscard]] STATUS KillAtStep(void* ctx, uint32_t step) {
  if (step == static_cast<FailAt*>(ctx)->step) raise(SIGKILL);
  return NOERROR;
}

class Transaction : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    db_ = CreateDb();
    NOTEHANDLE note = 0;
    ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
    for (const char* name : {"A", "B", "C"}) ASSERT_EQ(Append(note, name, TYPE_TEXT, std::string("v1-") + name), NOERROR);
    ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
    EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &id_), 0);
    stored_ = Snapshot(note);
    NoteClose(note);
  }
  void TearDown() override {
    store::SetUpdateStepHook(nullptr, nullptr);
    StoreTest::TearDown();
  }

  // Items and header as one comparable list.
  static std::vector<std::string> Snapshot(NOTEHANDLE note) {
    std::vector<std::string> state = DescribeItems(note);
    ORIGINATORID oid;
    TIMEDATE modified;
    EXPECT_EQ(NoteGetHeader(note, NOTE_OID, &oid), 0);
    EXPECT_EQ(NoteGetHeader(note, NOTE_MODIFIED, &modified), 0);
    state.push_back("sequence " + std::to_string(oid.Sequence));
    state.push_back("modified " + std::to_string(modified.Innards[0]) + "/" +
                    std::to_string(modified.Innards[1]));
    return state;
  }

  std::vector<std::string> StoredState(DBHANDLE db) {
    NOTEHANDLE note = 0;
    EXPECT_EQ(NoteOpen(db, id_, 0, &note), NOERROR);
    std::vector<std::string> state = Snapshot(note);
    NoteClose(note);
    return state;
  }

  // Opens the stored note and changes it to a second version (not stored).
  NOTEHANDLE OpenAndChange(DBHANDLE db) {
    NOTEHANDLE note = 0;
    EXPECT_EQ(NoteOpen(db, id_, 0, &note), NOERROR);
    EXPECT_EQ(ItemDelete(note, "A", 1), 0);
    EXPECT_EQ(ItemSetText(note, "B", "v2-B", 4), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Append(note, "D", TYPE_COMPOSITE, std::string(300, 'd')), NOERROR);
    return note;
  }

  DBHANDLE db_ = 0;
  NOTEID id_ = 0;
  std::vector<std::string> stored_;
};

}  // namespace

TEST_F(Transaction, UpdateFailingAtAnyStepLeavesStoredAndInMemoryNoteAsTheyWere) {
  NOTEHANDLE note = OpenAndChange(db_);
  std::vector<std::string> changed = DescribeItems(note);
  const uint32_t steps = static_cast<uint32_t>(changed.size()) + 1;
  for (uint32_t step = 0; step < steps; ++step) {
    FailAt fail{step};
    store::SetUpdateStepHook(FailAtStep, &fail);
    EXPECT_EQ(NoteUpdate(note, 0), kInjected) << "step " << step;
    store::SetUpdateStepHook(nullptr, nullptr);
    EXPECT_EQ(StoredState(db_), stored_) << "step " << step;
    EXPECT_EQ(DescribeItems(note), changed);
    ORIGINATORID oid;
    EXPECT_EQ(NoteGetHeader(note, NOTE_OID, &oid), 0);
    EXPECT_EQ(oid.Sequence, 1u) << "a failed update must not advance the sequence";
  }
  ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
  NoteClose(note);
  std::vector<std::string> now = StoredState(db_);
  now.resize(now.size() - 2);
  EXPECT_EQ(now, changed);
}

TEST_F(Transaction, FailedFirstUpdateOfANewNoteStoresNothingAndCanBeRetried) {
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
  EXPECT_EQ(Append(note, "Subject", TYPE_TEXT, "new"), 0);
  ASSERT_EQ(AttachBytes(note, "content", 7, "a.txt", 0), NOERROR);
  FailAt fail{1};
  store::SetUpdateStepHook(FailAtStep, &fail);
  EXPECT_EQ(NoteUpdate(note, 0), kInjected);
  store::SetUpdateStepHook(nullptr, nullptr);
  NOTEID id = 1;
  EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &id), 0);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(store_test::CountNotes(db_), 1);
  ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
  EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &id), 0);
  EXPECT_GT(id, id_);
  NoteClose(note);
  ASSERT_EQ(NoteOpen(db_, id, 0, &note), NOERROR);
  AttachmentInfo info;
  ASSERT_EQ(AttachmentFind(note, "a.txt", &info), NOERROR);
  std::string content;
  ASSERT_EQ(AttachmentExtract(note, info.item, [](void* c, const void* d, uint32_t n) -> STATUS {
              static_cast<std::string*>(c)->append(static_cast<const char*>(d), n);
              return NOERROR;
            }, &content), NOERROR);
  EXPECT_EQ(content, "content");
  NoteClose(note);
}

// A child process changes the note and is killed while its update is
// written (or right after it returned); the reopened database holds the
// last complete state.
TEST_F(Transaction, DatabaseReopenedAfterAProcessDiedMidUpdateHoldsTheLastCompleteState) {
  CloseDbs();
  struct Case {
    uint32_t kill_step;  // kill inside the update at this step; UINT32_MAX: after it returned
    bool expect_new;
  } cases[] = {{0, false}, {3, false}, {6, false}, {UINT32_MAX, true}};
  std::vector<std::string> changed;
  {
    DBHANDLE db = OpenDb();
    NOTEHANDLE note = OpenAndChange(db);
    changed = DescribeItems(note);
    NoteClose(note);
    CloseDbs();
  }
  for (const Case& c : cases) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      DBHANDLE db = 0;
      if (DbOpen("test.nsf", &db) != NOERROR) _exit(2);
      NOTEHANDLE note = OpenAndChange(db);
      FailAt kill{c.kill_step};
      store::SetUpdateStepHook(KillAtStep, &kill);
      STATUS status = NoteUpdate(note, 0);
      if (c.kill_step == UINT32_MAX && status == NOERROR) raise(SIGKILL);
      _exit(3);  // the hook should have killed us
    }
    int wait_status = 0;
    ASSERT_EQ(waitpid(child, &wait_status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(wait_status)) << "child exit " << WEXITSTATUS(wait_status);
    EXPECT_EQ(WTERMSIG(wait_status), SIGKILL);

    DBHANDLE db = 0;
    ASSERT_EQ(DbOpen("test.nsf", &db), NOERROR);
    std::vector<std::string> state = StoredState(db);
    if (c.expect_new) {
      state.resize(state.size() - 2);
      EXPECT_EQ(state, changed);
    } else {
      EXPECT_EQ(state, stored_) << "killed at step " << c.kill_step;
      // The database is not left locked: the next update goes through.
      NOTEHANDLE note = 0;
      ASSERT_EQ(NoteOpen(db, id_, 0, &note), NOERROR);
      EXPECT_EQ(NoteUpdate(note, 0), NOERROR);
      stored_ = Snapshot(note);
      NoteClose(note);
    }
    DbClose(db);
  }
}
