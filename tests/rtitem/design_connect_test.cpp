// Items connected to design elements by name: the kinds and their patterns,
// XPage names, working copies, missing elements and items.
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "platform/item.h"
#include "richtext/model/rtbackend.h"
#include "session/messages.h"
#include "format/statuses.h"
#include "tests/rtitem/item_test_support.h"

namespace itemtest {
namespace {

using testsupport::DesignKind;
using testsupport::TextItem;

// Stores design notes in the test database, connects items to them by name and recognises the
// element reached by comparing NoteID with the ID its note got when it was added. AddBodyNote
// makes elements of a given kind with a "$Body" item, while AddFileDataNote makes form-class notes
// whose "$Flags" text decides which look-up finds them. A working copy has no note ID before it is
// saved, so Title reads its name from the open note instead. The later tests send one item through
// several look-ups and check what it keeps of its database, its texts and its cached records after
// success and after failure.
class DesignConnect : public ItemTest {
 protected:
  // A design note of class form with these flags and a "$FileData" item.
  plat::NOTEID AddFileDataNote(const std::string& title, const std::string& flags) {
    return db_.AddNote({plat::NOTE_CLASS_FORM,
                        {TextItem("$TITLE", title), TextItem("$Flags", flags),
                         testsupport::CompositeItem("$FileData", CdStream().Add(testsupport::TextRecord(title)))}});
  }
  plat::NOTEID AddBodyNote(DesignKind kind, const std::string& title) {
    return db_.AddDesignNote(kind, title, {testsupport::CompositeItem("$Body", CdStream().Add(testsupport::TextRecord(title)))});
  }
  std::string Title(plat::NOTEHANDLE note) {
    char title[128] = "";
    plat::ItemGetText(note, "$TITLE", title, sizeof title);
    return title;
  }
  const char* path() const { return db_.path().c_str(); }
};

TEST_F(DesignConnect, EachKindFindsItsElementAndItem) {
  // Four elements of different kinds share the title "Main". A look-up that went by the name alone
  // could open the wrong one, and the NoteID check would show it.
  const plat::NOTEID form = AddBodyNote(DesignKind::Form, "Main");
  const plat::NOTEID subform = AddBodyNote(DesignKind::Subform, "Main");
  const plat::NOTEID page = AddBodyNote(DesignKind::Page, "Main");
  const plat::NOTEID field = AddBodyNote(DesignKind::SharedField, "Main");
  const plat::NOTEID image = db_.AddDesignNote(DesignKind::ImageResource, "logo.gif");
  const plat::NOTEID file = AddFileDataNote("site.css", "345CgQ");
  // The flags differ from those of "site.css": no "5" or "g", but a "=". ConnectFileResource has
  // to find both.
  const plat::NOTEID sheet = AddFileDataNote("theme.css", "34C=Q");
  // This note holds a title and flags and nothing else, so the "$FrameSet" item found at the end
  // of the loop can only come from the connection.
  const plat::NOTEID frameset = db_.AddNote({plat::NOTE_CLASS_FORM, {TextItem("$TITLE", "Frames"), TextItem("$Flags", "#34CQ")}});
  using Method = uint16_t (KavelRTItem::*)(const char*, const char*, const char*, const char*);
  struct Case {
    // The pointer type also selects an overload: ConnectFormBody is called with six arguments in
    // another test, and here the form with four texts is meant.
    Method method;
    // The first row asks for "main" and expects the form titled "Main", so letter case does not
    // matter in the look-up.
    const char* name;
    plat::NOTEID expected;
    const char* item;
  };
  const Case cases[] = {
      {&KavelRTItem::ConnectForm, "main", form, "$Body"},
      {&KavelRTItem::ConnectFormBody, "Main", form, "$Body"},
      {&KavelRTItem::ConnectSubform, "Main", subform, "$Body"},
      {&KavelRTItem::ConnectSubformBody, "Main", subform, "$Body"},
      {&KavelRTItem::ConnectPage, "Main", page, "$Body"},
      {&KavelRTItem::ConnectPageBody, "Main", page, "$Body"},
      {&KavelRTItem::ConnectSharedField, "Main", field, "$Body"},
      {&KavelRTItem::ConnectImageResource, "logo.gif", image, "$ImageData"},
      {&KavelRTItem::ConnectFileResource, "site.css", file, "$FileData"},
      {&KavelRTItem::ConnectFileResource, "theme.css", sheet, "$FileData"},
      {&KavelRTItem::ConnectFrameSet, "Frames", frameset, "$FrameSet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.name);
    KavelRTItem item(&session_);
    // With null as the last argument the item connects to the element itself and not to a working
    // copy, which is why NoteID can be compared.
    EXPECT_EQ((item.*c.method)("", path(), c.name, nullptr), 0);
    EXPECT_EQ(item.IsConnected, 1);
    EXPECT_EQ(item.NoteID, c.expected);
    EXPECT_STREQ(item.FieldName, c.item);
    EXPECT_STREQ(item.Server, "");
    EXPECT_STREQ(item.FilePath, path());
    EXPECT_EQ(item.Backend->DesignNote, 1);
    // Only "$ImageData" sets this flag; every other row expects it clear.
    EXPECT_EQ(item.Backend->image_data, std::string(c.item) == "$ImageData");
    // A content item the element lacks is created blank.
    EXPECT_EQ(plat::ItemIsPresent(item.Handle, c.item, uint16_t(std::strlen(c.item))), true);
  }
}

TEST_F(DesignConnect, XPageNamesGetTheirSuffix) {
  const plat::NOTEID home = AddFileDataNote("home.xsp", "gC~4K");
  // A decoy: its title is exactly the name asked for below. It would be found if ".xs" were taken
  // for a suffix or the name were tried as given.
  AddFileDataNote("a.xs", "gC~4K");
  const plat::NOTEID axs = AddFileDataNote("a.xs.xsp", "gC~4K");
  // A name made of the suffix alone still gets one added, so ".xsp" is looked up as ".xsp.xsp".
  const plat::NOTEID bare = AddFileDataNote(".xsp.xsp", "gC~4K");
  // Only the last flag sets it apart from the XPages above: ";" in place of "K".
  const plat::NOTEID control = AddFileDataNote("menu.xsp", "gC~4;");
  struct Case {
    const char* name;
    plat::NOTEID expected;
  };
  // "home" becomes "home.xsp", and "home.XSP" reaches the same note because an existing suffix is
  // recognised in any letter case and not doubled.
  for (const Case& c : {Case{"home", home}, Case{"home.XSP", home}, Case{"a.xs", axs}, Case{".xsp", bare}}) {
    SCOPED_TRACE(c.name);
    KavelRTItem item(&session_);
    EXPECT_EQ(item.ConnectXPage("", path(), c.name, nullptr), 0);
    EXPECT_EQ(item.IsConnected, 1);
    EXPECT_EQ(item.NoteID, c.expected);
    EXPECT_STREQ(item.FieldName, "$FileData");
  }
  KavelRTItem item(&session_);
  EXPECT_EQ(item.ConnectCustomControl("", path(), "menu", nullptr), 0);
  EXPECT_EQ(item.NoteID, control);
  // An XPage is no custom control.
  EXPECT_NE(item.ConnectCustomControl("", path(), "home", nullptr), 0);
  // The item was connected to "menu" a moment ago; the failed look-up must end that connection
  // instead of leaving it in place.
  EXPECT_EQ(item.IsConnected, 0);
}

TEST_F(DesignConnect, WorkingCopyTakesTheFirstFreeName) {
  AddBodyNote(DesignKind::Form, "Orig");
  AddBodyNote(DesignKind::Form, "Copy");
  // With "Copy" and "Copy1" both taken, the first free name is "Copy2".
  AddBodyNote(DesignKind::Form, "Copy1");
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectForm("", path(), "Orig", "Copy"), 0);
  EXPECT_EQ(item.IsConnected, 1);
  // The copy exists only in memory at this point. Save stores it and gives it the note ID checked
  // further down.
  EXPECT_EQ(item.NoteID, 0u);
  EXPECT_EQ(Title(item.Handle), "Copy2");
  ASSERT_EQ(item.Save(), 0);
  EXPECT_NE(item.NoteID, 0u);
  // The copy is a form of its own now; the original is untouched.
  KavelRTItem copy(&session_);
  ASSERT_EQ(copy.ConnectForm("", path(), "Copy2", ""), 0);
  // Finding "Copy2" by name under the ID the first item got from Save proves that the copy was
  // stored as an element that can be looked up.
  EXPECT_EQ(copy.NoteID, item.NoteID);
  KavelRTItem original(&session_);
  ASSERT_EQ(original.ConnectForm("", path(), "Orig", nullptr), 0);
  EXPECT_EQ(Title(original.Handle), "Orig");
}

TEST_F(DesignConnect, MissingElementOrItemName) {
  KavelRTItem item(&session_);
  // Items suppress the look-up's message by default.
  EXPECT_NE(item.ConnectForm("", path(), "Nowhere", nullptr), 0);
  EXPECT_TRUE(Messages().empty());
  // The same look-up is repeated with messages let through, so the silence above comes from the
  // suppression and not from a missing message.
  SetMessageSuppression(&session_, 0);
  const uint16_t status = item.ConnectForm("", path(), "Nowhere", nullptr);
  EXPECT_NE(status, 0);
  EXPECT_EQ(item.Status, status);
  EXPECT_EQ(item.IsConnected, 0);
  EXPECT_TRUE(MessageShown("TARNO: Unable to find design element 'Nowhere'."));
  SetMessageSuppression(&session_, 1);
  // The last argument is the item name. Left empty it gives 20012, and FieldName ends as null, not
  // as an empty text.
  EXPECT_EQ(item.ConnectFormBody("", path(), "Nowhere", nullptr, "-U-W", ""), 20012);
  EXPECT_EQ(item.FieldName, nullptr);
  EXPECT_NE(item.ConnectForm("", "missing.nsf", "Main", nullptr), 0);
  EXPECT_EQ(item.IsConnected, 0);
}

TEST_F(DesignConnect, SecondElementInTheSameDatabase) {
  const plat::NOTEID first = AddBodyNote(DesignKind::Form, "First");
  const plat::NOTEID second = AddBodyNote(DesignKind::Subform, "Second");
  KavelRTItem item(&session_);
  // Not connected to a database yet.
  EXPECT_EQ(item.ConnectFormBodyInDB(0, "Second", nullptr, "+U", "$Body"), 257);
  ASSERT_EQ(item.ConnectForm("", path(), "First", nullptr), 0);
  EXPECT_EQ(item.NoteID, first);
  const uint32_t db = item.DatabaseHandle;
  // 12345 is not a handle the test ever obtained, yet the look-up succeeds: the item searches the
  // database it already has open, as the unchanged DatabaseHandle shows.
  EXPECT_EQ(item.ConnectFormBodyInDB(12345, "Second", nullptr, "+U", "$Body"), 0);
  EXPECT_EQ(item.IsConnected, 1);
  EXPECT_EQ(item.NoteID, second);
  EXPECT_EQ(item.DatabaseHandle, db);
  EXPECT_STREQ(item.FilePath, path());
  EXPECT_NE(item.ConnectFormBodyInDB(0, "Third", nullptr, "+U", "$Body"), 0);
}

// An item bound to a note the caller opened works in the caller's
// database: the element's note becomes the item's own, while the caller's
// note and database stay open for the caller.
TEST_F(DesignConnect, AnElementInTheDatabaseOfTheCallersNote) {
  const plat::NOTEID second = AddBodyNote(DesignKind::Subform, "Second");
  const plat::NOTEHANDLE note = OpenNewNote({TextItem("Subject", "mine")});
  {
    // The inner scope destroys the item before the last two checks, so they see what its clean-up
    // leaves of the caller's handles.
    KavelRTItem item(&session_);
    ASSERT_EQ(item.ConnectBackend(note, "Body", 1), 0);
    EXPECT_EQ(item.ConnectFormBodyInDB(0, "Second", nullptr, "+U", "$Body"), 0);
    EXPECT_EQ(item.IsConnected, 1);
    EXPECT_EQ(item.NoteID, second);
    EXPECT_NE(item.Handle, note);
    EXPECT_EQ(item.DatabaseHandle, db_.handle());
  }
  EXPECT_TRUE(plat::ItemIsPresent(note, "Subject", 7));
  // Adding another document shows that the database handle, which the item had used as its own,
  // still works.
  EXPECT_NE(db_.AddDocument({TextItem("Subject", "later")}), 0u);
}

// Records cached for the element's item belong to that item: a look-up
// under another item name that fails leaves nothing that a later save
// would write under the new name.
TEST_F(DesignConnect, AFailedLookUpNeverFilesCachedRecordsUnderTheNewItemName) {
  AddBodyNote(DesignKind::Form, "First");
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectForm("", path(), "First", nullptr), 0);
  item.CacheRecords = 1;
  KavelRTChunk* chunk = item.DefineChunk("Everything");
  ASSERT_NE(chunk, nullptr);
  ASSERT_EQ(chunk->AppendText("more", 4, nullptr), 0);
  // Without cached records the test would prove nothing, as the later save would have nothing to
  // file under the wrong name.
  ASSERT_NE(item.Backend->records, nullptr) << "the edit stays cached";
  // Both the element and the item name differ from the connection before. If the new name were
  // taken over while the old records stayed cached, the Save below would write them as
  // "$FileData".
  EXPECT_NE(item.ConnectFormBodyInDB(0, "Missing", nullptr, "-U-W", "$FileData"), 0);
  EXPECT_EQ(item.IsConnected, 0);
  (void)item.Save();  // whatever it answers, the note gets no "$FileData"
  EXPECT_FALSE(plat::ItemIsPresent(item.Handle, "$FileData", 9));
  delete chunk;
}

}  // namespace
}  // namespace itemtest
