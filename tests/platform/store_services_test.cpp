// Store services: profiles, message header items, copying notes between
// databases, reopening handles, the settable clock and delay, the break
// check, and version 1 files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>

#include "platform/attach.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/idtable.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/profile.h"
#include "platform/status.h"
#include "platform/timedate.h"
#include "tests/platform/store_test_support.h"

namespace {

using namespace plat;

// The handle from CreateDb is also listed in open_dbs_, so the base class closes it. A test that
// closes db_ itself must take it off that list.
class StoreServicesTest : public store_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    db_ = CreateDb();
  }
  DBHANDLE db_ = 0;
};

// A profile is keyed by its name together with a user name, and both match without regard to case.
// The numbers after the names are their lengths in bytes.
TEST_F(StoreServicesTest, ProfilesAreFoundByNameAndUserAndDeleted) {
  NOTEHANDLE note = 0;
  // With the create argument false, a missing profile is reported; the same call with true then
  // makes a new note, which is stored by NoteUpdate.
  EXPECT_EQ(ProfileOpen(db_, "CalendarProfile", 15, nullptr, 0, false, &note), ERR_NOTE_NOT_FOUND);
  ASSERT_EQ(ProfileOpen(db_, "CalendarProfile", 15, nullptr, 0, true, &note), NOERROR);
  EXPECT_EQ(ItemCreateTextList(note, "Owner", "CN=Ann/O=Acme", 13), 0);
  EXPECT_EQ(ItemAppendTextListEntry(note, "Owner", "CN=Bob/O=Acme", 13), 0);
  ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
  NoteClose(note);
  ASSERT_EQ(ProfileOpen(db_, "Prefs", 5, "Ann", 3, true, &note), NOERROR);
  EXPECT_EQ(ItemSetText(note, "Colour", "blue", 4), 0);
  ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
  NoteClose(note);
  char text[64];
  uint32_t length = 0;
  // A zero-length user finds the profile that was made with a null user, so both spellings mean
  // "no user". The two list entries come back joined by the given separator.
  ASSERT_EQ(ProfileGetFieldText(db_, "calendarprofile", 15, "", 0, "Owner", ";", text, sizeof text, &length),
            NOERROR);
  EXPECT_STREQ(text, "CN=Ann/O=Acme;CN=Bob/O=Acme");
  EXPECT_EQ(ProfileGetFieldText(db_, "Prefs", 5, nullptr, 0, "Colour", ";", text, sizeof text, &length),
            ERR_NOTE_NOT_FOUND);  // that profile belongs to a user
  ASSERT_EQ(ProfileGetFieldText(db_, "PREFS", 5, "ann", 3, "Colour", ";", text, sizeof text, &length), NOERROR);
  EXPECT_STREQ(text, "blue");
  // The profile exists here but the field does not, which gives a different status from a missing
  // profile.
  EXPECT_EQ(ProfileGetFieldText(db_, "Prefs", 5, "Ann", 3, "Size", ";", text, sizeof text, &length),
            ERR_ITEM_NOT_FOUND);
  // Profiles are no documents of a scan.
  EXPECT_EQ(store_test::CountNotes(db_), 0);
  ASSERT_EQ(ProfileDelete(db_, "Prefs", 5, "Ann", 3), NOERROR);
  EXPECT_EQ(ProfileDelete(db_, "Prefs", 5, "Ann", 3), ERR_NOTE_NOT_FOUND);
  // Deleting the user's profile must leave the one without a user in place.
  EXPECT_EQ(ProfileOpen(db_, "CalendarProfile", 15, nullptr, 0, false, &note), NOERROR);
  NoteClose(note);
}

TEST_F(StoreServicesTest, MessageHeaderItemsReadAsTheirUnfoldedBody) {
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
  // The header is folded: a line break followed by a tab. Reading it as text drops the CR and LF
  // and keeps the tab, as the expected string below shows.
  const std::string body = "from a.example\r\n\tby b.example; Mon, 1 Jun 2026";
  ASSERT_EQ(ItemAppendRfc822Text(note, nullptr, "Received", 8, body.data(), static_cast<uint16_t>(body.size())),
            NOERROR);
  ItemRef ref{};
  ASSERT_EQ(ItemFind(note, "Received", 8, &ref), NOERROR);
  EXPECT_EQ(ref.type, TYPE_RFC822_TEXT);
  char text[128];
  ItemGetText(note, "Received", text, sizeof text);
  EXPECT_STREQ(text, "from a.example\tby b.example; Mon, 1 Jun 2026");
  // A value cut short has no text.
  EXPECT_EQ(ItemAppend(note, 0, "Broken", 6, TYPE_RFC822_TEXT, "\x01\x00\x08\x00", 4), 0);
  EXPECT_EQ(ItemGetText(note, "Broken", text, sizeof text), 0);
  NoteClose(note);
}

TEST_F(StoreServicesTest, CopiesANoteWithItsAttachmentsIntoAnotherDatabase) {
  const DBHANDLE other = CreateDb("other.nsf", "Other");
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
  EXPECT_EQ(ItemSetText(note, "Subject", "copy me", 7), 0);
  // The source file lies beside the data directory, under root_, so it is removed with the rest
  // after the test.
  const std::string file = root_ + "/payload.txt";
  store_test::WriteFile(file, "attachment bytes");
  ASSERT_EQ(AttachFile(note, file.c_str(), "payload.txt", 0), NOERROR);
  ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
  NOTEID id = 0;
  ORIGINATORID oid{};
  EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &id), 0);
  EXPECT_EQ(NoteGetHeader(note, NOTE_OID, &oid), 0);
  NoteClose(note);
  DbInfo source{}, destination{};
  EXPECT_EQ(DbGetInfo(db_, &source), 0);
  EXPECT_EQ(DbGetInfo(other, &destination), 0);
  NOTEID copied = 0;
  uint16_t copied_class = 0;
  // The IDs passed for both databases are checked against the open handles before the copy. The
  // note ID in the destination is returned through copied and need not equal id.
  ASSERT_EQ(DbCopyNote(db_, &source.database_id, &source.replica_id, id, other, &destination.database_id,
                       &destination.replica_id, &copied, &copied_class),
            NOERROR);
  EXPECT_NE(copied, 0u);
  EXPECT_EQ(copied_class, NOTE_CLASS_DOCUMENT);
  ASSERT_EQ(NoteOpen(other, copied, OPEN_DEFAULT, &note), NOERROR);
  ORIGINATORID copy_oid{};
  EXPECT_EQ(NoteGetHeader(note, NOTE_OID, &copy_oid), 0);
  // Compares the leading universal note ID alone, which a copy must keep; the rest of the
  // originator ID is not compared.
  EXPECT_EQ(std::memcmp(&copy_oid, &oid, sizeof(UNIVERSALNOTEID)), 0);
  const std::string extracted = root_ + "/extracted.txt";
  AttachmentInfo info{};
  ASSERT_EQ(AttachmentFind(note, "payload.txt", &info), NOERROR);
  // Extracting from the copy shows that the attachment's bytes came along, not just the item that
  // names it.
  ASSERT_EQ(AttachmentExtractToFile(note, info.item, extracted.c_str()), NOERROR);
  EXPECT_EQ(store_test::ReadFile(extracted), "attachment bytes");
  NoteClose(note);
  // A second copy replaces the first under its note ID.
  NOTEID again = 0;
  // Null database and replica IDs skip the check, and null output pointers are accepted.
  ASSERT_EQ(DbCopyNote(db_, nullptr, nullptr, id, other, nullptr, nullptr, &again, nullptr), NOERROR);
  EXPECT_EQ(again, copied);
  EXPECT_EQ(store_test::CountNotes(other), 1);
  // IDs that are not the databases' are refused.
  EXPECT_EQ(DbCopyNote(db_, &destination.database_id, nullptr, id, other, nullptr, nullptr, nullptr, nullptr),
            ERR_BAD_ARGUMENT);
  // With the ID checks skipped, this call gets as far as looking up the note, which does not
  // exist.
  EXPECT_EQ(DbCopyNote(db_, nullptr, nullptr, 0x7FFFFFF0, other, nullptr, nullptr, nullptr, nullptr),
            ERR_NOTE_NOT_FOUND);
}

TEST_F(StoreServicesTest, AReopenedHandleIsASecondHandleOnTheSameFile) {
  const NOTEID id = store_test::StoreNote(db_, NOTE_CLASS_DOCUMENT, {{"Subject", "x"}});
  DBHANDLE again = 0;
  ASSERT_EQ(DbReopen(db_, &again), NOERROR);
  EXPECT_NE(again, db_);
  // The first handle is closed before the note is opened, to show that the second does not depend
  // on it.
  ASSERT_EQ(DbClose(db_), NOERROR);
  // The list still names the closed handle; clearing it keeps TearDown from closing it a second
  // time.
  open_dbs_.clear();
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteOpen(again, id, OPEN_DEFAULT, &note), NOERROR);
  NoteClose(note);
  ASSERT_EQ(DbClose(again), NOERROR);
  // A closed handle cannot be the source of a reopen.
  EXPECT_EQ(DbReopen(again, &again), ERR_INVALID_HANDLE);
}

TEST(Clock, ASetClockAnswersTimeNowAndDelaysMoveIt) {
  TimeFields fields;
  fields.year = 2026;
  fields.month = 3;
  fields.day = 14;
  fields.hour = 9;
  fields.minute = 59;
  fields.second = 59;
  // The zone is kept along with the moment: the time read back after the delays is still given at
  // +01:00.
  fields.zone_minutes = 60;
  TIMEDATE at;
  ASSERT_EQ(TimeFromFields(&fields, &at), NOERROR);
  ClockSet(&at);
  TIMEDATE now;
  TimeNow(&now);
  EXPECT_EQ(TimeCompare(&now, &at), 0);
  // Read after ClockSet, so that both tick values come from the set clock.
  const uint64_t ticks = ClockTicks();
  for (int i = 0; i < 100; ++i) Delay(100);  // ten seconds, at once
  // 100 delays of 100 make 10000 ticks, and TimeNow moves by 10.0 seconds, so a tick is a
  // millisecond here.
  EXPECT_EQ(ClockTicks() - ticks, 10000u);
  TimeNow(&now);
  EXPECT_EQ(TimeDifference(&now, &at), 10.0);
  TimeFields later;
  EXPECT_EQ(TimeToFields(&now, &later), 0);
  // 09:59:59 plus ten seconds is 10:00:09, so the carry has to reach the hour.
  EXPECT_EQ(later.hour, 10);
  EXPECT_EQ(later.zone_minutes, 60);
  // The set clock outlives this test unless it is taken off, and later tests in the process would
  // then see a time that stands still between delays.
  ClockSet(nullptr);
  EXPECT_FALSE(ClockIsSet());
  TimeNow(&now);
  EXPECT_GT(TimeDifference(&now, &at), 0);
}

TEST(BreakCheck, ATrippedCheckAnswersOnceAtTheAskedPoll) {
  BreakClear();
  EXPECT_FALSE(BreakCheck());
  // Two polls answer false and the third answers true. The request is then used up, so the fourth
  // is false again.
  BreakRequestAfter(2);
  EXPECT_FALSE(BreakCheck());
  EXPECT_FALSE(BreakCheck());
  EXPECT_TRUE(BreakCheck());
  EXPECT_FALSE(BreakCheck());
  // A request after 0 polls would trip the very next check; clearing it first must cancel it.
  BreakRequestAfter(0);
  BreakClear();
  EXPECT_FALSE(BreakCheck());
  // The counter grows by one for a poll that answers false too.
  const uint64_t before = BreakChecksMade();
  BreakCheck();
  EXPECT_EQ(BreakChecksMade(), before + 1);
}

// A handle opened on the connection this thread keeps for the file sees
// tables another connection changed since: each open completes the file's
// layout again, the second time as well as the first.
TEST_F(StoreServicesTest, AnOpenOnAKeptConnectionCompletesALayoutChangedElsewhere) {
  // Looks at the file through a connection of its own, apart from the store's. The count stays -1
  // if the query cannot be prepared or run, so a failure is not mistaken for a missing index.
  const auto class_index_count = [this] {
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open((data_dir_ + "/test.nsf").c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(raw, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'notes_class'",
                           -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW)
      count = sqlite3_column_int(query, 0);
    sqlite3_finalize(query);
    sqlite3_close(raw);
    return count;
  };
  // Changes the layout behind the store's back. A failed ASSERT leaves just this lambda, so the
  // count checked after the call is what stops the test if the index is still there.
  const auto drop_class_index = [this] {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((data_dir_ + "/test.nsf").c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "DROP INDEX notes_class", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  };
  ASSERT_EQ(class_index_count(), 1);
  // The second round shows that a connection which has already completed the layout once does not
  // skip the work the next time.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    drop_class_index();
    ASSERT_EQ(class_index_count(), 0);
    OpenDb();  // db_ keeps the connection open: this handle shares it
    EXPECT_EQ(class_index_count(), 1);
  }
}

TEST_F(StoreServicesTest, NoteIdsSkipTheSpecialRangeAndVersionOneFilesUpgrade) {
  // A file that says version 1 and holds a response: opening it upgrades it
  // and finds the response.
  const NOTEID parent = store_test::StoreNote(db_, NOTE_CLASS_DOCUMENT, {{"Subject", "p"}});
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteOpen(db_, parent, OPEN_DEFAULT, &note), NOERROR);
  ORIGINATORID oid{};
  EXPECT_EQ(NoteGetHeader(note, NOTE_OID, &oid), 0);
  NoteClose(note);
  // A list of one reference: the count, then the parent's universal note ID, taken from the start
  // of its originator ID. The explicit length 2 is needed because the literal contains a zero
  // byte.
  std::string ref("\x01\x00", 2);
  ref.append(reinterpret_cast<const char*>(&oid), sizeof(UNIVERSALNOTEID));
  ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
  EXPECT_EQ(ItemAppend(note, 0, "$REF", 4, TYPE_NOTEREF_LIST, ref.data(), static_cast<uint32_t>(ref.size())), 0);
  ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
  NoteClose(note);
  // The store's handles are closed before the file is altered, so that OpenDb below meets it as an
  // old file.
  CloseDbs();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((data_dir_ + "/test.nsf").c_str(), &raw), SQLITE_OK);
  // Puts the file back to version 1: two tables go, and the version number is lowered. The last
  // note ID is set to 32764, which is 0x7FFC, so that the next new note has to step over the
  // special range.
  ASSERT_EQ(sqlite3_exec(raw,
                         "DROP TABLE refs; DROP TABLE folder_docs; "
                         "UPDATE meta SET value = 1 WHERE key = 'schema_version'; "
                         "UPDATE meta SET value = 32764 WHERE key = 'last_note_id';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  const DBHANDLE db = OpenDb();
  DHANDLE responses = 0;
  // The refs table was dropped with its rows, so the upgrade has to find the response again from
  // the stored note.
  ASSERT_EQ(NoteGetResponses(db, parent, &responses), NOERROR);
  EXPECT_EQ(IdEntries(responses), 1u);
  IdDestroy(responses);
  // After 0x7FFC comes 0x10000: 0x8000 to 0xFFFF name special notes.
  EXPECT_EQ(store_test::StoreNote(db, NOTE_CLASS_DOCUMENT, {}), 0x10000u);
}

}  // namespace
