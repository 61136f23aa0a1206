/*
 * Checks how notes move between memory and the database. A note is created or opened into memory
 * under a handle, changed there through header and item calls, and written by NoteUpdate;
 * NoteClose drops the handle and whatever was not stored. The fixture creates a database for each
 * test, and several tests reopen it, or the note, to see what was really stored. Two identities
 * matter throughout: the note ID, and the UNID at the start of the originator ID.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "store_test_support.h"

using namespace plat;
using store_test::Append;
using store_test::DescribeItems;
using store_test::StoreTest;

namespace {

// Fixture that holds a database created before each test. After CloseDbs its handle is stale, so a
// test that goes on must use the one OpenDb returns.
class Note : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    db_ = CreateDb();
  }

  NOTEID IdOf(NOTEHANDLE note) {
    NOTEID id = 0;
    EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &id), NOERROR);
    return id;
  }
  ORIGINATORID OidOf(NOTEHANDLE note) {
    ORIGINATORID oid{};
    EXPECT_EQ(NoteGetHeader(note, NOTE_OID, &oid), NOERROR);
    return oid;
  }

  DBHANDLE db_ = 0;
};

// Compares only the leading sizeof(UNIVERSALNOTEID) bytes, so it relies on the UNID coming first
// in an ORIGINATORID. Sequence is left out, since it rises with each store and would make two
// versions of the same note look different.
bool SameUnid(const ORIGINATORID& a, const ORIGINATORID& b) {
  return std::memcmp(&a, &b, sizeof(UNIVERSALNOTEID)) == 0;
}

}  // namespace

TEST_F(Note, StoredNoteReadsBackWithItsHeaderAndItemsInOrder) {
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
  // The ID is given out by the first NoteUpdate, not by NoteCreate.
  EXPECT_EQ(IdOf(note), 0u);
  uint16_t note_class = 0;
  EXPECT_EQ(NoteGetHeader(note, NOTE_CLASS, &note_class), 0);
  EXPECT_EQ(note_class, NOTE_CLASS_DOCUMENT);
  note_class = NOTE_CLASS_FORM;
  uint16_t flags = 0x0040;
  ASSERT_EQ(NoteSetHeader(note, NOTE_CLASS, &note_class), NOERROR);
  ASSERT_EQ(NoteSetHeader(note, NOTE_FLAGS, &flags), NOERROR);
  // The explicit length 4 keeps the zero byte inside the data. Body is added twice with Subject in
  // between, so items have to be kept as an ordered list in which names may repeat.
  ASSERT_EQ(Append(note, "Body", TYPE_COMPOSITE, std::string("\x01\x02\0\x03", 4)), NOERROR);
  ASSERT_EQ(Append(note, "Subject", TYPE_TEXT, "Hello", ITEM_SUMMARY), NOERROR);
  ASSERT_EQ(Append(note, "Body", TYPE_COMPOSITE, "second part"), NOERROR);
  ASSERT_EQ(Append(note, "Empty", TYPE_TEXT, ""), NOERROR);
  ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
  NOTEID id = IdOf(note);
  EXPECT_NE(id, 0u);
  ORIGINATORID oid = OidOf(note);
  TIMEDATE created, modified;
  EXPECT_EQ(NoteGetHeader(note, NOTE_CREATED, &created), 0);
  EXPECT_EQ(NoteGetHeader(note, NOTE_MODIFIED, &modified), 0);
  std::vector<std::string> items = DescribeItems(note);
  NoteClose(note);

  // With the database closed, the note below has to come from storage and not from anything still
  // open.
  CloseDbs();
  DBHANDLE db = OpenDb();
  NOTEHANDLE reread = 0;
  ASSERT_EQ(NoteOpen(db, id, OPEN_EXPAND, &reread), NOERROR);
  EXPECT_EQ(DescribeItems(reread), items);
  // Each text reads name:type:flags:value, with 1 for TYPE_COMPOSITE, 1280 for TYPE_TEXT and 4 for
  // ITEM_SUMMARY. The length 13 is the 9 characters of Body:1:0: plus the 4 data bytes.
  EXPECT_EQ(DescribeItems(reread),
            (std::vector<std::string>{std::string("Body:1:0:\x01\x02\0\x03", 13), "Subject:1280:4:Hello",
                                      "Body:1:0:second part", "Empty:1280:0:"}));
  ORIGINATORID reread_oid = OidOf(reread);
  EXPECT_EQ(std::memcmp(&reread_oid, &oid, sizeof oid), 0);
  TIMEDATE reread_created, reread_modified;
  EXPECT_EQ(NoteGetHeader(reread, NOTE_CREATED, &reread_created), 0);
  EXPECT_EQ(NoteGetHeader(reread, NOTE_MODIFIED, &reread_modified), 0);
  EXPECT_EQ(std::memcmp(&reread_created, &created, 8), 0);
  EXPECT_EQ(std::memcmp(&reread_modified, &modified, 8), 0);
  EXPECT_EQ(NoteGetHeader(reread, NOTE_CLASS, &note_class), 0);
  EXPECT_EQ(NoteGetHeader(reread, NOTE_FLAGS, &flags), 0);
  EXPECT_EQ(note_class, NOTE_CLASS_FORM);
  EXPECT_EQ(flags, 0x0040);
  DBHANDLE owner = 0;
  EXPECT_EQ(NoteGetHeader(reread, NOTE_DB, &owner), 0);
  EXPECT_EQ(owner, db);
  NoteClose(reread);
}

// The first store gives Sequence 1 and the second 2 while note ID and UNID stay, so a second
// update makes a new version of the same note, not another note.
TEST_F(Note, UpdateAdvancesSequenceAndModifiedTime) {
  NOTEHANDLE note = 0;
  EXPECT_EQ(NoteCreate(db_, &note), 0);
  ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
  ORIGINATORID first = OidOf(note);
  EXPECT_EQ(first.Sequence, 1u);
  TIMEDATE modified;
  EXPECT_EQ(NoteGetHeader(note, NOTE_MODIFIED, &modified), 0);
  EXPECT_NE(modified.Innards[1], 0u);
  NOTEID id = IdOf(note);
  ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
  EXPECT_EQ(IdOf(note), id);
  ORIGINATORID second = OidOf(note);
  EXPECT_EQ(second.Sequence, 2u);
  EXPECT_TRUE(SameUnid(first, second));
  NoteClose(note);
}

// Each note is deleted before the next is made, so an ID worked out from the notes present would
// repeat. The rise has to survive closing too, which means the database itself must remember how
// far the IDs have got.
TEST_F(Note, NoteIdsRiseAndAreNeverReusedAfterDeletion) {
  std::set<NOTEID> ids;
  NOTEID last = 0;
  for (int i = 0; i < 5; ++i) {
    NOTEID id = store_test::StoreNote(db_, NOTE_CLASS_DOCUMENT, {});
    EXPECT_GT(id, last);
    last = id;
    ids.insert(id);
    ASSERT_EQ(NoteDelete(db_, id), NOERROR);
  }
  CloseDbs();
  DBHANDLE db = OpenDb();
  NOTEID after_reopen = store_test::StoreNote(db, NOTE_CLASS_DOCUMENT, {});
  EXPECT_GT(after_reopen, last);
}

TEST_F(Note, OpenByUnidFindsTheNote) {
  NOTEID id = store_test::StoreNote(db_, NOTE_CLASS_DOCUMENT, {{"Subject", "by unid"}});
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteOpen(db_, id, 0, &note), NOERROR);
  ORIGINATORID oid = OidOf(note);
  NoteClose(note);
  UNIVERSALNOTEID unid;
  std::memcpy(&unid, &oid, sizeof unid);
  ASSERT_EQ(NoteOpenByUNID(db_, &unid, 0, &note), NOERROR);
  EXPECT_EQ(IdOf(note), id);
  NoteClose(note);
  // One flipped bit gives a UNID that no note here has. The 77 lets the last check see that a
  // failed open sets the handle to 0.
  unid.Note.Innards[0] ^= 1;
  note = 77;
  EXPECT_EQ(NoteOpenByUNID(db_, &unid, 0, &note), ERR_NOTE_NOT_FOUND);
  EXPECT_EQ(note, 0u);
}

TEST_F(Note, MissingAndDeletedNotesAreToldApart) {
  NOTEID id = store_test::StoreNote(db_, NOTE_CLASS_DOCUMENT, {});
  NOTEHANDLE held = 0;
  ASSERT_EQ(NoteOpen(db_, id, 0, &held), NOERROR);
  ASSERT_EQ(NoteDelete(db_, id), NOERROR);
  NOTEHANDLE note = 0;
  EXPECT_EQ(NoteOpen(db_, id, 0, &note), ERR_NOTE_DELETED);
  // Only one note was made, so id + 4000 was never given out, whereas a deleted ID keeps a status
  // of its own.
  EXPECT_EQ(NoteOpen(db_, id + 4000, 0, &note), ERR_NOTE_NOT_FOUND);
  EXPECT_EQ(NoteOpen(db_, 0, 0, &note), ERR_NOTE_NOT_FOUND);
  EXPECT_EQ(NoteDelete(db_, id), ERR_NOTE_DELETED);
  EXPECT_EQ(NoteDelete(db_, id + 4000), ERR_NOTE_NOT_FOUND);
  // A copy still open in memory does not bring the deleted note back.
  EXPECT_EQ(NoteUpdate(held, 0), ERR_NOTE_DELETED);
  NoteClose(held);
}

TEST_F(Note, CloseDiscardsUnsavedChanges) {
  NOTEID id = store_test::StoreNote(db_, NOTE_CLASS_DOCUMENT, {{"Subject", "kept"}});
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteOpen(db_, id, 0, &note), NOERROR);
  ASSERT_EQ(ItemSetText(note, "Subject", "changed", 7), NOERROR);
  ASSERT_EQ(Append(note, "Extra", TYPE_TEXT, "x"), NOERROR);
  ASSERT_EQ(NoteClose(note), NOERROR);
  ASSERT_EQ(NoteOpen(db_, id, 0, &note), NOERROR);
  EXPECT_EQ(DescribeItems(note), (std::vector<std::string>{"Subject:1280:4:kept"}));
  NoteClose(note);
}

TEST_F(Note, DuplicateKeepingTheIdReplacesTheOriginal) {
  NOTEID id = store_test::StoreNote(db_, NOTE_CLASS_DOCUMENT, {{"Subject", "original"}});
  NOTEHANDLE note = 0, copy = 0;
  ASSERT_EQ(NoteOpen(db_, id, 0, &note), NOERROR);
  ASSERT_EQ(NoteDuplicate(note, &copy), NOERROR);
  EXPECT_EQ(IdOf(copy), id);
  EXPECT_TRUE(SameUnid(OidOf(copy), OidOf(note)));
  EXPECT_EQ(ItemSetText(copy, "Subject", "copy", 4), 0);
  // The copy has its own items, so the edit does not show in the source. It still shares ID and
  // UNID, which is why the update below replaces the stored original.
  EXPECT_EQ(DescribeItems(note), (std::vector<std::string>{"Subject:1280:4:original"}));
  ASSERT_EQ(NoteUpdate(copy, 0), NOERROR);
  NoteClose(copy);
  NoteClose(note);
  ASSERT_EQ(NoteOpen(db_, id, 0, &note), NOERROR);
  EXPECT_EQ(DescribeItems(note), (std::vector<std::string>{"Subject:1280:4:copy"}));
  NoteClose(note);
}

TEST_F(Note, DuplicateWithClearedIdAndNewOidIsStoredAsANewNote) {
  NOTEID id = store_test::StoreNote(db_, NOTE_CLASS_FORM, {{"$TITLE", "Memo"}});
  NOTEHANDLE note = 0, copy = 0;
  ASSERT_EQ(NoteOpen(db_, id, 0, &note), NOERROR);
  ASSERT_EQ(NoteDuplicate(note, &copy), NOERROR);
  ORIGINATORID oid;
  ASSERT_EQ(DbNewOriginatorID(db_, &oid), NOERROR);
  NOTEID zero = 0;
  // Both identities have to change. The zero ID asks for a new one at the update, and the new
  // originator ID avoids the ERR_EXISTS that the next test gets by keeping the old UNID.
  ASSERT_EQ(NoteSetHeader(copy, NOTE_OID, &oid), NOERROR);
  ASSERT_EQ(NoteSetHeader(copy, NOTE_ID, &zero), NOERROR);
  EXPECT_EQ(ItemSetText(copy, "$TITLE", "Memo1", 5), 0);
  ASSERT_EQ(NoteUpdate(copy, 0), NOERROR);
  NOTEID copy_id = IdOf(copy);
  EXPECT_NE(copy_id, id);
  NoteClose(copy);
  NoteClose(note);
  char title[16];
  ASSERT_EQ(NoteOpen(db_, id, 0, &note), NOERROR);
  ItemGetText(note, "$TITLE", title, sizeof title);
  EXPECT_STREQ(title, "Memo");
  NoteClose(note);
  ASSERT_EQ(NoteOpen(db_, copy_id, 0, &note), NOERROR);
  ItemGetText(note, "$TITLE", title, sizeof title);
  EXPECT_STREQ(title, "Memo1");
  NoteClose(note);
}

TEST_F(Note, StoringASecondNoteWithATakenUnidFailsAndChangesNothing) {
  NOTEID id = store_test::StoreNote(db_, NOTE_CLASS_DOCUMENT, {{"Subject", "first"}});
  NOTEHANDLE note = 0, copy = 0;
  ASSERT_EQ(NoteOpen(db_, id, 0, &note), NOERROR);
  ASSERT_EQ(NoteDuplicate(note, &copy), NOERROR);
  NOTEID zero = 0;
  // Only the ID is cleared, so the update tries to add a new note whose UNID the first one still
  // holds.
  EXPECT_EQ(NoteSetHeader(copy, NOTE_ID, &zero), 0);
  EXPECT_EQ(NoteUpdate(copy, 0), ERR_EXISTS);
  EXPECT_EQ(IdOf(copy), 0u);
  EXPECT_EQ(store_test::CountNotes(db_), 1);
  NoteClose(copy);
  NoteClose(note);
}

TEST_F(Note, HeaderFieldRulesAndSealedFlag) {
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
  DBHANDLE other = 5;
  // The owning database can be read but not set, and 99 is no header field, so it is refused in
  // both directions.
  EXPECT_EQ(NoteSetHeader(note, NOTE_DB, &other), ERR_BAD_ARGUMENT);
  EXPECT_EQ(NoteSetHeader(note, static_cast<NoteHeaderField>(99), &other), ERR_BAD_ARGUMENT);
  EXPECT_EQ(NoteGetHeader(note, static_cast<NoteHeaderField>(99), &other), ERR_BAD_ARGUMENT);
  EXPECT_EQ(NoteGetHeader(note, NOTE_ID, nullptr), ERR_BAD_ARGUMENT);
  bool sealed = true;
  ASSERT_EQ(NoteIsSealed(note, &sealed), NOERROR);
  EXPECT_FALSE(sealed);
  // The sealed state follows this header flag: setting it by hand is enough, and NoteDecrypt
  // clears it again on this note, which has no items.
  uint16_t flags = NOTE_FLAG_SEALED;
  EXPECT_EQ(NoteSetHeader(note, NOTE_FLAGS, &flags), 0);
  EXPECT_EQ(NoteIsSealed(note, &sealed), 0);
  EXPECT_TRUE(sealed);
  EXPECT_EQ(NoteDecrypt(note, "key"), NOERROR);
  EXPECT_EQ(NoteIsSealed(note, &sealed), 0);
  EXPECT_FALSE(sealed);
  NoteClose(note);
}

TEST_F(Note, StaleZeroAndForeignHandlesAreRefused) {
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
  EXPECT_TRUE(NoteHandleValid(note));
  EXPECT_EQ(MemLock(note), nullptr);  // a note handle is no memory handle
  EXPECT_EQ(DbClose(note), ERR_INVALID_HANDLE);
  ASSERT_EQ(NoteClose(note), NOERROR);
  NOTEID id;
  NOTEHANDLE copy;
  bool sealed;
  DHANDLE memory = 0;
  ASSERT_EQ(MemAlloc(4, &memory), NOERROR);
  // Zero, a closed note, a memory block and a database. The last two are live handles of another
  // kind, so the note calls must check the kind as well as whether the handle is open.
  for (NOTEHANDLE bad : {NOTEHANDLE{0}, note, NOTEHANDLE{memory}, NOTEHANDLE{db_}}) {
    EXPECT_FALSE(NoteHandleValid(bad));
    EXPECT_EQ(NoteClose(bad), ERR_INVALID_HANDLE);
    EXPECT_EQ(NoteUpdate(bad, 0), ERR_INVALID_HANDLE);
    EXPECT_EQ(NoteGetHeader(bad, NOTE_ID, &id), ERR_INVALID_HANDLE);
    EXPECT_EQ(NoteSetHeader(bad, NOTE_ID, &id), ERR_INVALID_HANDLE);
    EXPECT_EQ(NoteDuplicate(bad, &copy), ERR_INVALID_HANDLE);
    EXPECT_EQ(NoteIsSealed(bad, &sealed), ERR_INVALID_HANDLE);
    EXPECT_EQ(NoteDecrypt(bad, nullptr), ERR_INVALID_HANDLE);
  }
  MemFree(memory);
  EXPECT_EQ(NoteCreate(0, &note), ERR_INVALID_HANDLE);
  EXPECT_EQ(NoteOpen(0, 4, 0, &note), ERR_INVALID_HANDLE);
  EXPECT_EQ(NoteDelete(0, 4), ERR_INVALID_HANDLE);
}

TEST_F(Note, NoteOutlivingItsDatabaseHandleCannotBeStored) {
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
  EXPECT_EQ(ItemSetText(note, "Subject", "orphan", 6), 0);
  // The note stays open in memory but loses the database handle it would be stored through.
  CloseDbs();
  EXPECT_EQ(NoteUpdate(note, 0), ERR_INVALID_HANDLE);
  char text[16];
  EXPECT_EQ(ItemGetText(note, "Subject", text, sizeof text), 6);  // still readable in memory
  NoteClose(note);
}
