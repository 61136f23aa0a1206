// Committing an item's records to its note and storing the note.
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "platform/database.h"
#include "richtext/records/loader.h"
#include "richtext/records/record_header.h"
#include "richtext/records/recordlist.h"
#include "richtext/model/rtbackend.h"
#include "format/statuses.h"
#include "tests/rtitem/item_test_support.h"
#include "tests/support/stored_records.h"

namespace itemtest {
namespace {

using testsupport::CompositeItem;
using testsupport::TextItem;

class CommitSave : public ItemTest {
 protected:
  // A note whose "Body" says "Hello", with the item connected to it.
  void ConnectToHello(KavelRTItem& item, plat::NOTEID* id = nullptr) {
    note_ = OpenNewNote({TextItem("Subject", "s"), CompositeItem("Body", Hello())}, id);
    ASSERT_EQ(item.ConnectBackend(note_, "Body", 0), 0);
    ASSERT_EQ(item.IsConnected, 1);
  }
  static CdStream Hello() { return CdStream::TextParagraphs({"Hello"}); }

  // Loads the item's records and turns "Hello" into "Jello" in memory, as
  // an edit leaves them.
  static void LoadAndEdit(KavelRTItem& item) {
    item.Backend->records = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
    ASSERT_NE(item.Backend->records, nullptr);
    cdrecord_info* text = nullptr;
    for (cdrecord_info* n = item.Backend->records->first_record; n; n = n->next)
      if (n->record_type == testsupport::SIG_TEXT) text = n;
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->data[8], 'H');
    text->data[8] = 'J';
  }

  // The records of "Body" of the stored note, read through a session,
  // database handle and note handle of their own.
  Bytes StoredThroughFreshSession(plat::NOTEID id) const {
    RAZAviZiredod session;
    plat::DBHANDLE db = 0;
    plat::NOTEHANDLE note = 0;
    testsupport::CheckStatus(plat::DbOpen(db_.path().c_str(), &db), "open database");
    testsupport::CheckStatus(plat::NoteOpen(db, id, 0, &note), "open note");
    Bytes records;
    {
      KavelRTItem item(&session);
      if (item.ConnectBackend(note, "Body", 0) == 0 && item.IsConnected)
        records = StoredRecords(note, "Body");
    }
    plat::NoteClose(note);
    plat::DbClose(db);
    return records;
  }

  plat::NOTEHANDLE note_ = 0;
};

TEST_F(CommitSave, SavedNoteHoldsExactlyTheCommittedRecords) {
  KavelRTItem item(&session_);
  plat::NOTEID id = 0;
  ConnectToHello(item, &id);
  LoadAndEdit(item);
  item.CacheRecords = 1;
  EXPECT_EQ(item.Save(), 0);
  EXPECT_EQ(item.Backend->records, nullptr);
  const Bytes jello = CdStream::TextParagraphs({"Jello"}).Records();
  EXPECT_EQ(StoredRecords(note_, "Body"), jello);
  EXPECT_EQ(StoredThroughFreshSession(id), jello);
  EXPECT_EQ(testsupport::ReadItems(note_).size(), 2u) << "the other item stays";
}

// Save commits records only when they are cached; otherwise the engine has
// committed after its edit and Save only stores the note.
TEST_F(CommitSave, SaveCommitsOnlyCachedRecords) {
  for (uint16_t cache : {0, 1}) {
    SCOPED_TRACE(cache);
    KavelRTItem item(&session_);
    plat::NOTEID id = 0;
    ConnectToHello(item, &id);
    LoadAndEdit(item);
    item.CacheRecords = cache;
    EXPECT_EQ(item.Save(), 0);
    const Bytes expected = CdStream::TextParagraphs({cache ? "Jello" : "Hello"}).Records();
    EXPECT_EQ(StoredThroughFreshSession(id), expected);
    EXPECT_EQ(item.Backend->records != nullptr, cache == 0);
  }
}

// What an edit left cached reaches the note at Save, whatever the switch
// says by then.
TEST_F(CommitSave, SaveStoresCachedEditsAfterTheSwitchChanged) {
  struct Case {
    uint16_t while_editing, at_save;
  } cases[] = {{1, 1}, {1, 0}, {2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.while_editing << " then " << c.at_save);
    KavelRTItem item(&session_);
    plat::NOTEID id = 0;
    ConnectToHello(item, &id);
    item.CacheRecords = c.while_editing;
    ASSERT_EQ(item.Everything->AppendText(" world", 6, nullptr), 0);
    ASSERT_NE(item.Backend->records, nullptr) << "the edit is cached";
    item.CacheRecords = c.at_save;
    EXPECT_EQ(item.Save(), 0);
    EXPECT_EQ(item.Backend->records, nullptr);
    std::string text;
    for (const testsupport::StoredRecord& r : testsupport::SplitRecords(StoredThroughFreshSession(id)))
      text += r.Text();
    EXPECT_EQ(text, "Hello world");
  }
}

TEST_F(CommitSave, CommitWritesOnceAndThenHasNothingToDo) {
  KavelRTItem item(&session_);
  ConnectToHello(item);
  LoadAndEdit(item);
  EXPECT_EQ(item.Commit(), 0);
  const std::vector<Bytes> after_first = StoredValues(note_, "Body");
  EXPECT_EQ(StoredRecords(note_, "Body"), CdStream::TextParagraphs({"Jello"}).Records());
  EXPECT_EQ(item.Commit(), 0);
  EXPECT_EQ(StoredValues(note_, "Body"), after_first);
}

// A write that fails leaves the note with the item it had; the failure is
// the item's status.
TEST_F(CommitSave, FailedWriteKeepsTheStoredItem) {
  struct Case {
    const char* label;
    void (*spoil)(rtbody_info* list);
    uint16_t status;
  } cases[] = {
      {"list that did not load whole", [](rtbody_info* l) { l->load_incomplete = 1; },
       kStatusBadStructure},
      {"record too long to store",
       [](rtbody_info* l) {
         cdrecord_info* last = l->first_record;
         while (last->next) last = last->next;
         last->record_length = kLongestConvertible + 1;
       },
       kStatusBadStructure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    KavelRTItem item(&session_);
    ConnectToHello(item);
    const std::vector<Bytes> before = StoredValues(note_, "Body");
    LoadAndEdit(item);
    c.spoil(item.Backend->records);
    item.CacheRecords = 1;
    const uint16_t status = item.Save();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(item.Status, c.status);
    EXPECT_EQ(item.Backend->records, nullptr);
    EXPECT_EQ(StoredValues(note_, "Body"), before);
  }
}

TEST_F(CommitSave, SavingANewNoteGivesItsNoteID) {
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteCreate(db_.handle(), &note), 0);
  notes_.push_back(note);
  KavelRTItem item(&session_);
  ASSERT_EQ(item.CreateBackend(note, "Body", 0), 0);
  EXPECT_EQ(item.NoteID, 0u);
  EXPECT_EQ(item.Save(), 0);
  EXPECT_NE(item.NoteID, 0u);
  const Bytes blank = BlankItemValue();
  EXPECT_EQ(StoredThroughFreshSession(item.NoteID), Bytes(blank.begin() + 2, blank.end()));
}

TEST_F(CommitSave, FailedStoreIsReturned) {
  KavelRTItem item(&session_);
  plat::NOTEID id = 0;
  ConnectToHello(item, &id);
  ASSERT_EQ(plat::NoteDelete(db_.handle(), id), 0);
  EXPECT_NE(item.Save(), 0);
}

// The nesting tolerance that Save takes stays with its item until changed.
TEST_F(CommitSave, NestingToleranceBelongsToTheItem) {
  KavelRTItem tolerant(&session_);
  KavelRTItem strict(&session_);
  ConnectToHello(tolerant);
  ASSERT_EQ(strict.ConnectBackend(note_, "Body", 0), 0);
  EXPECT_EQ(tolerant.Save(1), 0);
  EXPECT_EQ(tolerant.Backend->structure_check_override, 1);
  EXPECT_EQ(strict.Backend->structure_check_override, 0);
  KavelRTItem later(&session_);
  EXPECT_EQ(later.Backend->structure_check_override, 0);
  EXPECT_EQ(tolerant.Save(0), 0);
  EXPECT_EQ(tolerant.Backend->structure_check_override, 0);
}

}  // namespace
}  // namespace itemtest
