// Connecting items to notes the caller holds open, creating blank items,
// and the item's own handles when it is connected again.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "KavelRTChunk.h"
#include "platform/database.h"
#include "richtext/records/loader.h"
#include "rtitem/connection.h"
#include "richtext/model/rtbackend.h"
#include "format/statuses.h"
#include "tests/rtitem/item_test_support.h"
#include "tests/support/stored_records.h"

namespace itemtest {
namespace {

using testsupport::CompositeItem;
using testsupport::TextItem;

// Puts items of chosen types into a new note, binds a KavelRTItem to it through one of the connect
// or create calls, and compares the outcome on two sides. One side is the item itself:
// IsConnected, Status, Error, its handles and its default chunk. The other is the note, whose
// stored type and bytes are read back through the note handle, so a call that answers correctly
// but damages the stored value still fails. Tests that expect a refusal read the stored values
// before the call and again after it. Most notes are opened by the fixture and only lent to the
// items.
class ConnectBackend : public ItemTest {
 protected:
  ItemSpec RichBody() const { return CompositeItem("Body", CdStream::TextParagraphs({"Hello"})); }
  // Connecting goes by the item's type: these 24 zero bytes carry no MIME text, yet
  // ConnectMimeBackend accepts the item and ConnectBackend refuses it.
  ItemSpec MimeBody() const { return ItemSpec{"Body", plat::TYPE_MIME_PART, 0, Bytes(24, 0)}; }
};

TEST_F(ConnectBackend, BlankItemIsWrittenByteForByte) {
  const plat::NOTEHANDLE note = OpenNewNote({TextItem("Subject", "x")});
  KavelRTItem item(&session_);
  EXPECT_EQ(item.CreateBackend(note, "Body", 0), 0);
  EXPECT_EQ(item.IsConnected, 1);
  const std::vector<Bytes> values = StoredValues(note, "Body");
  ASSERT_EQ(values.size(), 1u);
  // The length is pinned apart from the comparison below, so a change made to both the written
  // blank and BlankItemValue still fails here if it alters the size.
  EXPECT_EQ(values[0].size(), 96u);
  EXPECT_EQ(values[0], BlankItemValue());
}

TEST_F(ConnectBackend, CreateReplacesContentOnlyWhenAsked) {
  const plat::NOTEHANDLE note = OpenNewNote({RichBody()});
  const Bytes before = StoredRecords(note, "Body");
  KavelRTItem keep(&session_);
  // The last argument decides what happens to an existing item: 0 connects to it and leaves its
  // records alone, 1 puts the blank value in its place. Both calls answer 0 and connect, so only
  // the stored bytes tell them apart.
  EXPECT_EQ(keep.CreateBackend(note, "Body", 0), 0);
  EXPECT_EQ(keep.IsConnected, 1);
  EXPECT_EQ(StoredRecords(note, "Body"), before);

  KavelRTItem replace(&session_);
  EXPECT_EQ(replace.CreateBackend(note, "Body", 1), 0);
  EXPECT_EQ(replace.IsConnected, 1);
  const std::vector<Bytes> values = StoredValues(note, "Body");
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0], BlankItemValue());
}

TEST_F(ConnectBackend, ConnectsByTheItemThatIsThere) {
  // A result of 0 does not mean connected. In the "missing" row the call answers 0 while
  // IsConnected stays 0 and no "Body" is stored; a caller has to look at IsConnected as well.
  struct Case {
    const char* label;
    std::vector<ItemSpec> items;
    int create;
    uint16_t result;
    uint16_t connected;
    uint16_t stored_type;  // type of "Body" afterwards, 0 none
  } cases[] = {
      {"rich text", {RichBody()}, 0, 0, 1, plat::TYPE_COMPOSITE},
      {"missing", {TextItem("Subject", "x")}, 0, 0, 0, 0},
      {"missing, create", {TextItem("Subject", "x")}, 1, 0, 1, plat::TYPE_COMPOSITE},
      {"text becomes rich text", {TextItem("Body", "plain")}, 0, 0, 1, plat::TYPE_COMPOSITE},
      {"MIME that stays MIME", {MimeBody()}, 0, kStatusWrongItemType, 0, plat::TYPE_MIME_PART},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    plat::NOTEID id = 0;
    const plat::NOTEHANDLE note = OpenNewNote(c.items, &id);
    KavelRTItem item(&session_);
    EXPECT_EQ(item.ConnectBackend(note, "Body", c.create), c.result);
    EXPECT_EQ(item.IsConnected, c.connected);
    // From here on the expectations are the same for each row, including the missing item and the
    // refused MIME item: the item takes over the note, database, names and the borrowed mark even
    // when it ends unconnected. Server is an empty string, not null, for this local database.
    EXPECT_EQ(item.Handle, note);
    EXPECT_EQ(item.DatabaseHandle, db_.handle());
    EXPECT_EQ(item.NoteID, id);
    ASSERT_NE(item.Server, nullptr);
    EXPECT_STREQ(item.Server, "");
    ASSERT_NE(item.FilePath, nullptr);
    EXPECT_STREQ(item.FilePath, db_.path().c_str());
    EXPECT_STREQ(item.FieldName, "Body");
    EXPECT_EQ(item.Backend->container_type, kContainerRichText);
    EXPECT_EQ(item.Backend->BorrowedHandles, 1);
    EXPECT_EQ(GetItemDataType(note, "Body"), c.stored_type);
  }
}

// A text item becomes a rich text item holding its value, list entries
// joined by ","; the old value is not lost on the way.
TEST_F(ConnectBackend, ATextItemKeepsItsValueAsTheRichText) {
  struct Case {
    const char* label;
    ItemSpec item;
    const char* text;
  } cases[] = {
      {"one text", TextItem("Body", "plain words"), "plain words"},
      {"text list", testsupport::TextListItem("Body", {"one", "two", "three"}), "one,two,three"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const plat::NOTEHANDLE note = OpenNewNote({c.item});
    KavelRTItem item(&session_);
    ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
    ASSERT_EQ(item.IsConnected, 1);
    std::string text;
    // Joins the text of all the records, so the check holds however the value is divided into
    // runs.
    for (const testsupport::StoredRecord& r : testsupport::SplitRecords(StoredRecords(note, "Body")))
      text += r.Text();
    EXPECT_EQ(text, c.text);
  }
}

// A text that one text run cannot hold: the connect fails and the note
// keeps its text item as it was, instead of an empty rich text item.
TEST_F(ConnectBackend, ATextTooLongForTheRichTextStaysATextItem) {
  // The value is 64500 bytes with a space at 0, 50 and so on up to 64450, so no word is longer
  // than 49 letters and it is the total length that is too much.
  std::string value(64500, 'w');
  for (size_t i = 0; i < value.size(); i += 50) value[i] = ' ';
  const plat::NOTEHANDLE note = OpenNewNote({TextItem("Body", value), TextItem("Subject", "s")});
  const std::vector<Bytes> before = StoredValues(note, "Body");
  KavelRTItem item(&session_);
  EXPECT_NE(item.ConnectBackend(note, "Body", 0), 0);
  EXPECT_EQ(item.IsConnected, 0);
  EXPECT_NE(item.Status, 0);
  EXPECT_EQ(GetItemDataType(note, "Body"), plat::TYPE_TEXT);
  EXPECT_EQ(StoredValues(note, "Body"), before);
  // A record list left behind here would count as a cached edit, and a later Save could commit it
  // over the text item that was kept.
  EXPECT_EQ(item.Backend->records, nullptr);
}

TEST_F(ConnectBackend, DefaultChunkIsDefinedOnceAndStandsForTheWholeItem) {
  const plat::NOTEHANDLE note = OpenNewNote({RichBody()});
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
  KavelRTChunk* first = item.Everything;
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->Definition, "Everything");
  // The argument is the item's own FieldName, the very string the call sets again. Code that
  // released the old name before reading the argument would read freed memory.
  ASSERT_EQ(item.ConnectBackend(note, item.FieldName, 0), 0) << "its own name given back";
  EXPECT_STREQ(item.FieldName, "Body");
  // The chunk object is kept across the second connect, so pointers a caller took from Everything
  // stay usable.
  EXPECT_EQ(item.Everything, first);

  // Bound again through another item, a narrowed default chunk is made the
  // whole item again.
  ASSERT_NE(first->DefineChunk(&item, "Table 1"), nullptr);
  // The item is its own source here, so the handles it copies from are the ones it is replacing;
  // clearing them first would lose the note.
  item.ConnectBackendInternal(&item, "Body");
  EXPECT_EQ(item.IsConnected, 1);
  EXPECT_EQ(item.Everything, first);
  EXPECT_EQ(first->Item, &item);
  EXPECT_STREQ(first->Definition, "Everything");
  EXPECT_EQ(first->LastLevelType, 0);
}

TEST_F(ConnectBackend, ReconnectWritesAMissingItemAndANewDefaultChunk) {
  const plat::NOTEHANDLE note = OpenNewNote({RichBody()});
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
  // The 4 is the length of "Body". Deleting behind the item's back leaves it marked as connected
  // to something that is gone; the reconnect takes no arguments and has to work from the handle
  // and name the item still holds.
  ASSERT_EQ(plat::ItemDelete(note, "Body", 4), 0);
  item.ReconnectBackendInternal();
  EXPECT_EQ(item.IsConnected, 1);
  ASSERT_NE(item.Everything, nullptr);
  EXPECT_STREQ(item.Everything->Definition, "Everything");
  const std::vector<Bytes> values = StoredValues(note, "Body");
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0], BlankItemValue());
}

TEST_F(ConnectBackend, MimeItemThatStaysMimeIsReportedWithTheNotesUnid) {
  const plat::NOTEHANDLE note = OpenNewNote({MimeBody()});
  plat::ORIGINATORID oid{};
  ASSERT_EQ(plat::NoteGetHeader(note, plat::NOTE_OID, &oid), 0);
  char expected[160];
  // The UNID is printed as 32 hex digits, File before Note and in each the second word before the
  // first. Swapping the indexes gives a different number from the one the message shows.
  std::snprintf(expected, sizeof expected,
                "Cannot connect to item of type 25 in note %08X%08X%08X%08X.  Not rich text!",
                oid.File.Innards[1], oid.File.Innards[0], oid.Note.Innards[1], oid.Note.Innards[0]);
  KavelRTItem item(&session_);
  EXPECT_EQ(item.ConnectBackend(note, "Body", 0), kStatusWrongItemType);
  EXPECT_EQ(item.Status, kStatusWrongItemType);
  EXPECT_TRUE(MessageShown(expected));
}

TEST_F(ConnectBackend, ItemNameMustBeGiven) {
  const plat::NOTEHANDLE note = OpenNewNote({TextItem("Subject", "x")});
  // The empty string stands for a null name, converted at the call, and the other name is 257
  // characters long. The create flag is 1, so a name that slipped through would add an item and
  // change the count checked at the end.
  for (const std::string& name : {std::string(), std::string(257, 'a')}) {
    KavelRTItem item(&session_);
    EXPECT_EQ(item.ConnectBackend(note, name.empty() ? nullptr : name.c_str(), 1), kStatusBadInput);
    EXPECT_EQ(item.Error, kStatusBadConnectionText);
    EXPECT_EQ(item.IsConnected, 0);
    EXPECT_EQ(item.FieldName, nullptr);
  }
  EXPECT_EQ(testsupport::ReadItems(note).size(), 1u) << "nothing was created";
}

// A connection that succeeds answers 0 and leaves no failure behind, whatever
// an earlier call of the item left in Status and Error.
TEST_F(ConnectBackend, ASuccessfulConnectForgetsAnEarlierFailure) {
  const plat::NOTEHANDLE rich = OpenNewNote({RichBody()});
  const plat::NOTEHANDLE mime = OpenNewNote({MimeBody()});
  plat::NOTEID stored = 0;
  (void)OpenNewNote({RichBody()}, &stored);
  const std::string path = db_.path();
  // Wraps the five ways to connect in one signature. The first three take an open note handle;
  // Connect and Create get the path and note ID instead, which is why a stored note's ID is
  // needed.
  const std::vector<std::pair<const char*, std::function<uint16_t(KavelRTItem&)>>> cases = {
      {"ConnectBackend", [&](KavelRTItem& i) { return i.ConnectBackend(rich, "Body", 0); }},
      {"CreateBackend", [&](KavelRTItem& i) { return i.CreateBackend(rich, "Body", 0); }},
      {"ConnectMimeBackend", [&](KavelRTItem& i) { return i.ConnectMimeBackend(mime, "Body", 0, nullptr); }},
      {"Connect", [&](KavelRTItem& i) { return i.Connect("", path.c_str(), uint32_t(stored), "Body", 0, nullptr); }},
      {"Create", [&](KavelRTItem& i) { return i.Create("", path.c_str(), uint32_t(stored), "Body", 0, nullptr); }},
  };
  for (const auto& [label, connect] : cases) {
    SCOPED_TRACE(label);
    KavelRTItem item(&session_);
    // A new item might hold 0 in both fields anyway, so failures are planted first; only then does
    // a 0 afterwards show that the call cleared them.
    item.Status = kStatusBadStructure;
    item.Error = kStatusBadConnectionText;
    EXPECT_EQ(connect(item), 0);
    EXPECT_EQ(item.IsConnected, 1);
    EXPECT_EQ(item.Status, 0);
    EXPECT_EQ(item.Error, 0);
  }
}

TEST_F(ConnectBackend, MimeBackendTakesOnlyMimeItems) {
  const plat::NOTEHANDLE mime = OpenNewNote({MimeBody()});
  KavelRTItem item(&session_);
  EXPECT_EQ(item.ConnectMimeBackend(mime, "Body", 0, nullptr), 0);
  EXPECT_EQ(item.IsConnected, 1);
  EXPECT_EQ(item.Backend->container_type, kContainerMime);

  const plat::NOTEHANDLE rich = OpenNewNote({RichBody()});
  KavelRTItem other(&session_);
  EXPECT_EQ(other.ConnectMimeBackend(rich, "Body", 0, nullptr), kStatusWrongItemType);
  EXPECT_TRUE(MessageShown("Cannot connect to item of type 1.  Not MIME!"));
  EXPECT_EQ(other.Status, kStatusWrongItemType);
  EXPECT_EQ(other.IsConnected, 0);
  // A refused connection must not leave a default chunk, which would stand for an item that was
  // never bound.
  EXPECT_EQ(other.Everything, nullptr);
}

TEST_F(ConnectBackend, BorrowedNoteOutlivesTheItem) {
  const plat::NOTEHANDLE note = OpenNewNote({RichBody()});
  {
    // The inner scope destroys the item before the handles are tested. Closing a borrowed note or
    // its database there would pull them from under the caller.
    KavelRTItem item(&session_);
    ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
  }
  EXPECT_TRUE(plat::NoteHandleValid(note));
  plat::DbInfo info{};
  EXPECT_EQ(plat::DbGetInfo(db_.handle(), &info), 0);
}

TEST_F(ConnectBackend, InternalConnectFollowsTheOtherItemsNote) {
  const plat::NOTEHANDLE note = OpenNewNote({RichBody(), TextItem("$Body_1", "x")});
  KavelRTItem owner(&session_);
  ASSERT_EQ(owner.ConnectBackend(note, "Body", 0), 0);

  // DesignNote and image_data follow from the name: "$body_1" sets the first although the stored
  // item is spelled "$Body_1", and "$ImageData" sets both although the note has no such item. Mode
  // 7 is refused, yet the item still takes the owner's note handle.
  struct Case {
    const char* name;
    uint16_t mode;
    int32_t design_note;
    int32_t image_data;
    uint16_t status;
  } cases[] = {
      {"Body", 0, 0, 0, 0},
      {"$body_1", 0, 1, 0, 0},
      {"$ImageData", 0, 1, 1, 0},
      {"Body", 7, 0, 0, kStatusBadInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KavelRTItem item(&session_);
    item.ConnectBackendInternalExt(&owner, c.name, c.mode);
    EXPECT_EQ(item.Handle, note);
    EXPECT_EQ(item.Status, c.status);
    EXPECT_EQ(item.Backend->DesignNote, c.design_note);
    EXPECT_EQ(item.Backend->image_data, c.image_data);
    EXPECT_EQ(item.Backend->BorrowedHandles, 1);
  }

  // An owner that was never connected has no note to pass on, so the result is kStatusNoNote and
  // not a connection.
  KavelRTItem unbound(&session_);
  KavelRTItem item(&session_);
  item.ConnectBackendInternal(&unbound, "Body");
  EXPECT_EQ(item.Status, kStatusNoNote);
  EXPECT_EQ(item.IsConnected, 0);
}

// Only the rich text mode turns another item into rich text, since only it
// writes the old value into the new item: a connection for MIME, or of an
// unknown mode, leaves a rich text or text item as it is, unconnected.
TEST_F(ConnectBackend, InternalConnectForMimeLeavesOtherItemsAsTheyAre) {
  struct Case {
    const char* label;
    ItemSpec item;
    uint16_t mode;
  } cases[] = {
      {"rich text, MIME mode", RichBody(), kContainerMime},
      {"rich text, unknown mode", RichBody(), 7},
      {"text, MIME mode", TextItem("Body", "plain"), kContainerMime},
      {"text, unknown mode", TextItem("Body", "plain"), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const plat::NOTEHANDLE note = OpenNewNote({c.item});
    const std::vector<Bytes> before = StoredValues(note, "Body");
    KavelRTItem owner(&session_);
    // The owner is bound to a created "Subject", not to "Body", because ConnectBackend on "Body"
    // would itself turn the text item into rich text and spoil the case before the call under
    // test.
    ASSERT_EQ(owner.ConnectBackend(note, "Subject", 1), 0);
    KavelRTItem item(&session_);
    item.ConnectBackendInternalExt(&owner, "Body", c.mode);
    EXPECT_EQ(item.IsConnected, 0);
    EXPECT_NE(item.Status, 0);
    EXPECT_EQ(GetItemDataType(note, "Body"), c.item.type);
    EXPECT_EQ(StoredValues(note, "Body"), before);
  }
}

// An item that opened its note itself closes it when it is bound to
// another note; the items that borrowed that note drop their connection.
TEST_F(ConnectBackend, ReconnectingReleasesTheItemsOwnHandles) {
  plat::NOTEID id = 0;
  const plat::NOTEHANDLE other = OpenNewNote({RichBody()});
  OpenNewNote({RichBody()}, &id);
  // Opens a second database handle and a second note handle on the stored note, so closing them
  // does not touch those the fixture holds.
  plat::DBHANDLE own_db = 0;
  plat::NOTEHANDLE own_note = 0;
  ASSERT_EQ(plat::DbOpen(db_.path().c_str(), &own_db), 0);
  ASSERT_EQ(plat::NoteOpen(own_db, id, 0, &own_note), 0);

  KavelRTItem item(&session_);
  // The handles are assigned directly, not through ConnectBackend, which would mark them as
  // borrowed; this way the item counts as their owner and has to close them.
  item.Handle = own_note;
  item.DatabaseHandle = own_db;
  KavelRTItem borrower(&session_);
  ASSERT_EQ(borrower.ConnectBackend(own_note, "Body", 0), 0);

  ASSERT_EQ(item.ConnectBackend(other, "Body", 0), 0);
  EXPECT_FALSE(plat::NoteHandleValid(own_note));
  EXPECT_EQ(borrower.IsConnected, 0);
  // The borrower's handle is reset to 0 along with IsConnected, so it cannot go on using a note
  // that has been closed.
  EXPECT_EQ(borrower.Handle, 0u);
  EXPECT_EQ(item.Handle, other);
  // The item has changed roles: it owned the first note but only borrows the second, and must not
  // close that one when it goes.
  EXPECT_EQ(item.Backend->BorrowedHandles, 1);
}

}  // namespace
}  // namespace itemtest
