// The rich text item object: its defaults, its per-item state, the end of a
// connection and what the item owns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/database.h"
#include "platform/note.h"
#include "richtext/model/chunk_context.h"
#include "rtitem/item_texts.h"
#include "richtext/records/loader.h"
#include "richtext/model/rtbackend.h"
#include "richtext/model/style_mapping.h"
#include "session/client_preference.h"
#include "session/messages.h"
#include "tests/support/item_binding.h"
#include "tests/support/cd_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

// Follows rich text items from construction to destruction, mostly through the session's LiveItems
// and LiveChunks lists and the item's Backend block. The first tests use items with no note behind
// them, and the FileImages fixture fills a backend list by hand. The SharedNote fixture opens a
// note, and its tests write the item's connection fields directly rather than connecting. They
// then end the connection, by delete, CleanupTraces or leaving a scope, and look at which handles
// and chunks remain.
TEST(KavelRTItemObject, ANewItemHasItsDefaultsAndIsRegistered) {
  RAZAviZiredod session;
  // Both settings start at 0, so the 1s read back below come from constructing the items.
  SetMessageSuppression(&session, 0);
  SetClientPreference(&session, 0);
  KavelRTItem* older = new KavelRTItem(&session);
  KavelRTItem* item = new KavelRTItem(&session);
  // A new item goes to the head of the session's list, so the later one comes first and its Next
  // leads to the older.
  EXPECT_EQ(session.LiveItems, item);
  EXPECT_EQ(item->Next, older);
  EXPECT_STREQ(item->ActionHotspotFont, "DARKGREEN +UNDERLINE");
  EXPECT_STREQ(item->URLFont, "BLUE +UNDERLINE");
  EXPECT_STREQ(item->HyperlinkFont, "BLUE +UNDERLINE");
  EXPECT_STREQ(item->HighlightFont, "RED +BOLD");
  EXPECT_STREQ(item->PermanentPenFont, "BLUE +BOLD");
  EXPECT_STREQ(item->PopUpFont, "Highlight");
  EXPECT_STREQ(item->ImportExportFile, "default.cd");
  EXPECT_TRUE(IsSharedDefaultText(item->URLFont));
  EXPECT_EQ(item->AutoDecrypt, 1);
  EXPECT_EQ(item->CacheLinkMatching, 1);
  EXPECT_EQ(item->ImportNativeImages, 1);
  EXPECT_EQ(item->SuppressMessages, 1);
  // One sum stands for eight fields that must be 0; a failure says that one of them is set, not
  // which.
  EXPECT_EQ(item->AutoMergeText + item->AutoSave + item->CacheRecords + item->PermanentPen +
                item->IsConnected + item->Modified + item->Status + item->Error,
            0);
  // 1440 units make one unit of the DefaultTableWidth property, so 8640 is a width of 6.0.
  EXPECT_EQ(item->DefaultTableWidth, 8640);
  // The explicit length keeps the two zero bytes in the comparison; a plain C string would end at
  // the first.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(item->DefaultFont), 4), std::string("\x0a\0\0\x01", 4));
  EXPECT_EQ(item->Server, nullptr);
  EXPECT_EQ(item->FieldName, nullptr);
  EXPECT_EQ(item->Everything, nullptr);
  EXPECT_EQ(MessagesSuppressed(&session), 1) << "the item's SuppressMessages reaches the switch";
  EXPECT_EQ(ClientPreference(&session), 1u);

  ASSERT_NE(item->Backend, nullptr);
  const rtbackend_info& state = *item->Backend;
  EXPECT_EQ(item->GetContainerType(), 0);
  EXPECT_EQ(state.RecordFilter, 1);
  EXPECT_EQ(state.client_preference, 1u);
  EXPECT_EQ(state.BorrowedHandles, 0);
  EXPECT_EQ(state.records, nullptr);
  // A whole text record, low byte first: the word 0xFF85, the length 8, then face 1 and 10 points.
  // DefaultFont above holds the same four font bytes in the opposite order.
  const uint8_t text_template[8] = {0x85, 0xFF, 8, 0, 1, 0, 0, 10};
  EXPECT_EQ(std::memcmp(state.TextTemplate, text_template, 8), 0);
  char faces[512];
  // The return value is not the number of names: it is 1 while eight names are written.
  EXPECT_EQ(item->ListFontFaces(faces), 1);
  EXPECT_STREQ(faces,
               "Default Serif,Default Sans Serif,Default MultiLingual,Default Monospace,"
               "Default User Interface,COURIER,Roman,Swiss");
  // Ids repeat, so an id does not pick out one entry: taken in the order of the names above,
  // COURIER shares 4 with Default Monospace, Roman 0 with Default Serif and Swiss 1 with Default
  // Sans Serif.
  const uint8_t ids[8] = {0, 1, 2, 4, 3, 4, 0, 1};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(state.FaceTable[i].Face, ids[i]);
    EXPECT_EQ(state.FaceTable[i].Family, 0);
  }
  delete item;
  EXPECT_EQ(session.LiveItems, older);
}

TEST(KavelRTItemObject, NothingIsDefinedOnAnItemThatIsNotConnected) {
  RAZAviZiredod session;
  KavelRTItem item(&session);
  EXPECT_EQ(item.DefineChunk("Table 1"), nullptr);
  EXPECT_EQ(item.DefineFont("Arial"), 0);
  // A refused definition must leave no chunk behind on the session's list either.
  EXPECT_EQ(session.LiveChunks, nullptr);
}

TEST(KavelRTItemObject, MembersKeptForOldHostsDoNothing) {
  KavelRTItem item(nullptr);
  EXPECT_STREQ(item.SuggestOutputFormat(nullptr, nullptr, nullptr), "html");
  EXPECT_EQ(item.ConvertFromHTML(nullptr, nullptr, 0, nullptr, nullptr, 0), 0);
  EXPECT_EQ(item.ReplaceTextInFileResource(nullptr, nullptr), 0);
  item.CleanupArgBuffer(3);
  EXPECT_EQ(item.IsConnected, 0);
  EXPECT_EQ(item.Backend->FaceCount, 8);
}

TEST(KavelRTItemObject, TheItemFreesItsOwnCopiesAndNeverItsSharedDefaults) {
  RAZAviZiredod session;
  auto* item = new KavelRTItem(&session);
  item->HighlightFont = CopyItemText("GREEN +ITALIC");
  item->Server = CopyItemText("");
  item->FilePath = CopyItemText("names.nsf");
  char* url_font = item->URLFont;  // by value: the field lies unaligned in the host's layout
  // URLFont still holds the shared default here, so this call has to recognise such a text and
  // leave it alone.
  FreeItemText(url_font);
  item->URLFont = SharedDefault(kDefaultBlueUnderline);  // back to the default
  delete item;  // the leak checker and the allocator see any mistake
}

// The nodes come from calloc because the code under test releases them: RemoveFileImage one at a
// time, the item's destruction whatever is left.
class FileImages : public ::testing::Test {
 protected:
  // Adds at the front, so the list runs in reverse order of the calls. The names must fit the
  // node's arrays.
  void Add(const char* first, const char* second) {
    auto* node = static_cast<mime_file_image*>(std::calloc(1, sizeof(mime_file_image)));
    std::strcpy(node->name, first);
    std::strcpy(node->second_name, second);
    node->next = item_.Backend->FileImages;
    item_.Backend->FileImages = node;
  }
  // Lists the nodes from the head as name, slash, second name and a space, so an empty name still
  // shows: "" with b.png gives "/b.png ".
  std::string Names() {
    std::string out;
    for (mime_file_image* n = item_.Backend->FileImages; n; n = n->next)
      out += std::string(n->name) + "/" + n->second_name + " ";
    return out;
  }
  KavelRTItem item_{nullptr};
};

TEST_F(FileImages, RemoveTakesTheFirstNodeMatchingEitherName) {
  Add("c.gif", "C.GIF");
  Add("", "b.png");
  Add("a.jpg", "");
  struct Case {
    const char* name;
    const char* left;
  };
  // The cases share one list and run in order, each starting from what the one before left. The
  // empty name removes nothing although two nodes have an empty name field, and case counts: c.GIF
  // equals neither c.gif nor C.GIF.
  const Case cases[] = {
      {"nothing", "a.jpg/ /b.png c.gif/C.GIF "},
      {"", "a.jpg/ /b.png c.gif/C.GIF "},
      {"c.GIF", "a.jpg/ /b.png c.gif/C.GIF "},
      {"C.GIF", "a.jpg/ /b.png "},
      {"a.jpg", "/b.png "},
      {"b.png", ""},
  };
  for (const Case& c : cases) {
    RemoveFileImage(item_.Backend, c.name);
    EXPECT_EQ(Names(), c.left) << c.name;
  }
  Add("x", "y");
  Add("z", "w");  // freed with the item
}

// Two items on one note: one owns it, the other borrows it.
class SharedNote : public testsupport::DataDirTest {
 protected:
  SharedNote() : db_("shared.nsf") {
    const plat::NOTEID id = db_.AddDocument({testsupport::TextItem("Subject", "x")});
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), id, 0, &note_), "open note");
    // A second handle to the same database, for the items to hold, apart from the one db_ keeps
    // for itself.
    testsupport::CheckStatus(plat::DbOpen(db_.path().c_str(), &db_copy_), "open database");
  }
  // What the items under test did not close.
  ~SharedNote() override {
    // An owning item has already closed the note, so its validity is asked first. This body runs
    // before db_ is destroyed, while the note's database is still there.
    if (plat::NoteHandleValid(note_)) plat::NoteClose(note_);
    plat::DbClose(db_copy_);
  }
  testsupport::TestDatabase db_;
  plat::NOTEHANDLE note_ = 0;
  plat::DBHANDLE db_copy_ = 0;
};

TEST_F(SharedNote, DestroyingTheOwnerDisconnectsTheBorrowersFirst) {
  RAZAviZiredod session;
  auto* owner = new KavelRTItem(&session);
  // Nothing marks this handle as borrowed (BorrowedHandles is 0 in a new item), so the item counts
  // as the note's owner; BindItem below sets up the borrower.
  owner->Handle = note_;
  owner->DatabaseHandle = db_copy_;
  owner->IsConnected = 1;
  testsupport::SetItemName(*owner, "Body");

  auto* borrower = new KavelRTItem(&session);
  testsupport::BindItem(*borrower, note_, "Body");
  borrower->DatabaseHandle = db_copy_;
  borrower->IsConnected = 1;
  borrower->Server = CopyItemText("");
  borrower->Everything = borrower->DefineChunk("Everything");
  ASSERT_NE(borrower->Everything, nullptr);
  // Zooming first lets the later check on UnzoomedDefinition run on a chunk that has been zoomed.
  ASSERT_EQ(borrower->Everything->ZoomIn("Table 1"), 1);
  KavelRTChunk* other = borrower->DefineChunk("Table 1");
  KavelRTChunk* owners = owner->DefineChunk("Section 1");
  ASSERT_NE(other, nullptr);
  ASSERT_NE(owners, nullptr);
  // Kept to tell, after the delete, the same chunk surviving from a new one put in its place.
  KavelRTChunk* default_chunk = borrower->Everything;

  // This also deletes the chunks behind other and owners, so neither pointer may be used from here
  // on.
  delete owner;
  EXPECT_FALSE(plat::NoteHandleValid(note_)) << "the owner closes its note";
  EXPECT_EQ(borrower->IsConnected, 0);
  EXPECT_EQ(borrower->Handle, 0u);
  EXPECT_EQ(borrower->DatabaseHandle, 0u);
  EXPECT_EQ(borrower->FieldName, nullptr);
  EXPECT_EQ(borrower->Server, nullptr);
  ASSERT_EQ(borrower->Everything, default_chunk) << "the default chunk stays, detached";
  EXPECT_EQ(default_chunk->Item, nullptr);
  EXPECT_EQ(default_chunk->Definition, nullptr);
  EXPECT_EQ(default_chunk->UnzoomedDefinition, nullptr);
  EXPECT_EQ(default_chunk->Context->Levels, nullptr);
  // Together with the null Next below, this shows one chunk left of the three defined.
  EXPECT_EQ(session.LiveChunks, default_chunk) << "the other chunks of both items are gone";
  EXPECT_EQ(default_chunk->Next, nullptr);
  EXPECT_EQ(session.LiveItems, borrower);
  // The detached chunk no longer points to its item, but the item's Everything still points to it,
  // and it goes with the item.
  delete borrower;
  EXPECT_EQ(session.LiveChunks, nullptr);
}

TEST_F(SharedNote, CleanupTracesDropsTheConnectionAndEverythingLoaded) {
  const plat::NOTEID id = db_.AddDocument(
      {testsupport::CompositeItem("Body", testsupport::CdStream::TextParagraphs({"one", "two"}))});
  // The fixture does not keep this note, so closing it is up to the item.
  plat::NOTEHANDLE note = 0;
  testsupport::CheckStatus(plat::NoteOpen(db_.handle(), id, 0, &note), "open note");
  RAZAviZiredod session;
  KavelRTItem item(&session);
  item.Handle = note;
  item.IsConnected = 1;
  testsupport::SetItemName(item, "Body");
  item.FilePath = CopyItemText("shared.nsf");
  // From here to the chunks, the set-up fills what CleanupTraces must empty: the records, the
  // conversion scratch, the style mappings and the chunk list.
  item.Backend->records = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
  ASSERT_NE(item.Backend->records, nullptr);
  uint32_t length = 4;
  // The cast is needed where char is signed: 0x81 is 129, which braces would refuse to narrow.
  char record[4] = {char(0x81), 0, 0, 0};
  ASSERT_NE(item.ConvertFromCanonicalData(record, 0x81, &length), nullptr);
  item.CreateInternalStyleMapping("s", "c", 1);
  item.Everything = item.DefineChunk("Everything");
  KavelRTChunk* chunk = item.DefineChunk("Text 1");
  ASSERT_NE(chunk, nullptr);

  item.CleanupTraces();
  EXPECT_EQ(item.IsConnected, 0);
  EXPECT_EQ(item.Handle, 0u);
  EXPECT_FALSE(plat::NoteHandleValid(note)) << "the item's own note is closed";
  EXPECT_EQ(item.FieldName, nullptr);
  EXPECT_EQ(item.FilePath, nullptr);
  EXPECT_EQ(item.Backend->records, nullptr);
  EXPECT_EQ(item.Backend->convert_scratch[0], nullptr);
  EXPECT_EQ(item.Backend->InternalStyleMappings, nullptr);
  ASSERT_NE(item.Everything, nullptr);
  EXPECT_EQ(item.Everything->Item, nullptr);
  EXPECT_EQ(session.LiveChunks, item.Everything) << "the item's other chunks are deleted";
  item.CleanupTraces();  // a second time finds nothing to do
}

// The owner dropping its connection closes the note: its borrowers let go
// first instead of keeping a handle to a closed note.
TEST_F(SharedNote, CleanupTracesOfTheOwnerDisconnectsTheBorrowers) {
  RAZAviZiredod session;
  KavelRTItem owner(&session);
  owner.Handle = note_;
  owner.DatabaseHandle = db_copy_;
  owner.IsConnected = 1;
  testsupport::SetItemName(owner, "Body");
  KavelRTItem borrower(&session);
  testsupport::BindItem(borrower, note_, "Body");
  borrower.DatabaseHandle = db_copy_;
  borrower.IsConnected = 1;
  // This chunk is not stored in the borrower's Everything field, so despite its definition it is
  // deleted with the connection, where a chunk held by that field would stay, detached.
  KavelRTChunk* chunk = borrower.DefineChunk("Everything");
  ASSERT_NE(chunk, nullptr);

  owner.CleanupTraces();
  db_copy_ = 0;  // closed by the owner
  EXPECT_FALSE(plat::NoteHandleValid(note_));
  EXPECT_EQ(borrower.IsConnected, 0);
  EXPECT_EQ(borrower.Handle, 0u);
  EXPECT_EQ(borrower.DatabaseHandle, 0u);
  EXPECT_EQ(session.LiveChunks, nullptr) << "the borrower's chunks went with its connection";
}

TEST_F(SharedNote, ABorrowerNeverClosesTheNote) {
  RAZAviZiredod session;
  {
    // The item is never marked connected; the inner scope destroys it before the check, and the
    // borrowed handle must still be left open.
    KavelRTItem borrower(&session);
    testsupport::BindItem(borrower, note_, "Body");
    borrower.DatabaseHandle = db_copy_;
  }
  EXPECT_TRUE(plat::NoteHandleValid(note_));
}

}  // namespace
