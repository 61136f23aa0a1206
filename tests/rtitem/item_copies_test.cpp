// Copying an item's rich text into other notes and back, listing the note's
// rich text fields and its form, and exporting the item to a file.
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "format/statuses.h"
#include "richtext/model/rtbackend.h"
#include "platform/attach.h"
#include "tests/support/cd_records_edits.h"
#include "tests/rtitem/item_test_support.h"

namespace itemtest {
namespace {

using testsupport::CompositeItem;
using testsupport::TextItem;

// These tests copy, list and export through a KavelRTItem that Connected ties to a fresh note, and
// compare results as raw record bytes from StoredRecords. A copy counts as right when the bytes
// equal the source's, and a refusal when the target's bytes have not moved. Where storing matters,
// the note is opened again by its ID with OpenStored, so content that exists just in the open note
// does not pass. Status codes are checked exactly where the kind of refusal matters, and otherwise
// merely as nonzero.
class ItemCopies : public ItemTest {
 protected:
  ItemSpec Body(const char* text, const char* name = "Body") const {
    return CompositeItem(name, CdStream::TextParagraphs({text}));
  }
  // An item connected to a new note holding a body of that text.
  std::unique_ptr<KavelRTItem> Connected(const char* text, plat::NOTEID* id = nullptr) {
    auto item = std::make_unique<KavelRTItem>(&session_);
    const plat::NOTEHANDLE note = OpenNewNote({Body(text)}, id);
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be
    // used in a function that returns one. The note stays reachable through the item's Handle.
    EXPECT_EQ(item->ConnectBackend(note, "Body", 0), 0);
    return item;
  }
};

TEST_F(ItemCopies, CopyBackendKeepsAnExistingItemUnlessOverwriting) {
  auto source = Connected("from the source");
  const Bytes copied = StoredRecords(source->Handle, "Body");
  const plat::NOTEHANDLE target = OpenNewNote({Body("already here")});
  const Bytes before = StoredRecords(target, "Body");
  // Without the overwrite flag an existing target is skipped and the call still returns 0, so the
  // status does not tell a caller whether anything was copied.
  EXPECT_EQ(source->CopyBackend(target, "Body", 0), 0);
  EXPECT_EQ(StoredRecords(target, "Body"), before);
  EXPECT_EQ(source->CopyBackend(target, "Body", 1), 0);
  EXPECT_EQ(StoredRecords(target, "Body"), copied);
  // The flag protects existing items only; with 0 a name the note lacks is still written.
  EXPECT_EQ(source->CopyBackend(target, "Other", 0), 0) << "a missing item is created";
  EXPECT_EQ(StoredRecords(target, "Other"), copied);
  EXPECT_EQ(StoredRecords(source->Handle, "Body"), copied) << "the source stays";
}

// Overwriting an item keeps it as it was until the copy is written: a copy
// that fails leaves the target's content, and an item copied onto itself
// keeps its own.
TEST_F(ItemCopies, OverwritingKeepsTheTargetUntilTheCopyIsWritten) {
  // A body with a file hotspot on the file the note holds.
  const CdStream body{testsupport::HotspotWithData(4, 0, std::string("a.txt") + '\0'),
                      testsupport::TextRecord("my own words"), testsupport::HotspotEndRecord()};
  auto item = std::make_unique<KavelRTItem>(&session_);
  const plat::NOTEHANDLE note = OpenNewNote({CompositeItem("Body", body)});
  // The attachment shows up in the note as a "$FILE" item. The body's hotspot refers to it, so
  // removing the old body together with its files before copying would lose the very file the copy
  // needs.
  ASSERT_EQ(plat::AttachBytes(note, "x", 1, "a.txt", 0), 0);
  ASSERT_EQ(item->ConnectBackend(note, "Body", 0), 0);
  const Bytes own = StoredRecords(note, "Body");
  EXPECT_EQ(item->CopyBackend(note, "Body", 1), 0);
  EXPECT_EQ(StoredRecords(note, "Body"), own) << "copied onto itself";
  EXPECT_TRUE(plat::ItemIsPresent(note, "$FILE", 5)) << "copied onto itself";
  // Item names match regardless of case, so "body" is the item's own "Body", and the copy onto
  // itself must be recognised despite the spelling.
  EXPECT_EQ(item->CopyFromBackend(note, "body", 0), 0);
  EXPECT_EQ(StoredRecords(note, "Body"), own) << "copied from itself";
  EXPECT_TRUE(plat::ItemIsPresent(note, "$FILE", 5)) << "copied from itself";

  // A source whose last record claims more bytes than the item holds.
  const CdStream half = CdStream::TextParagraphs({"half"});
  Bytes damaged = half.ItemValue();
  // The index skips the two bytes that stand before the records in an item value, goes to the
  // start of the last record and changes a byte of the length it claims. The records before it
  // stay intact, so the damage sits at the very end of the source.
  damaged[2 + half.OffsetOf(half.RecordCount() - 1) + 3] = 0x7F;
  auto source = std::make_unique<KavelRTItem>(&session_);
  // Connecting does not report the damage; it comes to light when the records are copied.
  ASSERT_EQ(source->ConnectBackend(OpenNewNote({{"Body", plat::TYPE_COMPOSITE, 0, damaged}}), "Body", 0), 0);
  const plat::NOTEHANDLE target = OpenNewNote({Body("already here")});
  const Bytes before = StoredRecords(target, "Body");
  EXPECT_NE(source->CopyBackend(target, "Body", 1), 0);
  EXPECT_EQ(StoredRecords(target, "Body"), before) << "a failed copy changes nothing";
}

// Overwriting is requested in all three calls, so the refusals come from the arguments and not
// from an existing target.
TEST_F(ItemCopies, CopyBackendRefusesAMissingNoteOrName) {
  auto source = Connected("x");
  EXPECT_EQ(source->CopyBackend(0, "Body", 1), kStatusBadArgument);
  EXPECT_EQ(source->CopyBackend(source->Handle, "", 1), kStatusBadArgument);
  EXPECT_EQ(source->CopyBackend(source->Handle, nullptr, 1), kStatusBadArgument);
}

TEST_F(ItemCopies, CopyIntoTheSameNoteStoresItWithAutoSave) {
  plat::NOTEID id = 0;
  auto item = Connected("saved along", &id);
  // With AutoSave set, the copy into the item's own note is stored by CopyBackend itself; the test
  // makes no Save call.
  item->AutoSave = 1;
  EXPECT_EQ(item->CopyBackend(item->Handle, "Second", 1), 0);
  // A fresh open by ID reads what the database holds, so "Second" is found only if it was really
  // stored.
  const plat::NOTEHANDLE stored = OpenStored(id);
  EXPECT_EQ(StoredRecords(stored, "Second"), StoredRecords(item->Handle, "Body"));
}

// The mirror of CopyBackend: this item is the target and is replaced without an overwrite flag. It
// keeps its own name, so the content of "Memo" ends up in "Body".
TEST_F(ItemCopies, CopyFromBackendReplacesThisItemAndLeavesTheSource) {
  auto item = Connected("old content");
  const plat::NOTEHANDLE source = OpenNewNote({Body("new content", "Memo")});
  const Bytes wanted = StoredRecords(source, "Memo");
  EXPECT_EQ(item->CopyFromBackend(source, "Memo", 0), 0);
  EXPECT_EQ(StoredRecords(item->Handle, "Body"), wanted);
  EXPECT_EQ(StoredRecords(source, "Memo"), wanted);
  // A missing note or an empty name is a bad argument, while a well-formed name the source note
  // does not hold is bad input.
  EXPECT_EQ(item->CopyFromBackend(0, "Memo", 0), kStatusBadArgument);
  EXPECT_EQ(item->CopyFromBackend(source, "", 0), kStatusBadArgument);
  EXPECT_EQ(item->CopyFromBackend(source, "Nothing", 0), kStatusBadInput);
  EXPECT_EQ(StoredRecords(item->Handle, "Body"), wanted) << "a failed copy changes nothing";
}

// An edit cached before the item's content is replaced belongs to the
// content replaced: the next Save stores the new content, not the cached
// records over it.
TEST_F(ItemCopies, ReplacingTheContentDropsRecordsCachedByAnEarlierEdit) {
  const plat::NOTEHANDLE source = OpenNewNote({Body("new content", "Memo")});
  const Bytes copied = StoredRecords(source, "Memo");
  const Bytes blank_value = BlankItemValue();
  // StoredRecords returns records without the two bytes that lead an item value, so these are cut
  // off the blank value before comparing.
  const Bytes blank(blank_value.begin() + 2, blank_value.end());
  const struct {
    const char* label;
    // Both ways of replacing the content bypass the cached edit, one by copying from another note
    // and one by writing a blank item over the same name.
    std::function<uint16_t(KavelRTItem&)> replace;
    Bytes stored;
  } cases[] = {
      {"copy from another note", [&](KavelRTItem& i) { return i.CopyFromBackend(source, "Memo", 0); }, copied},
      {"blank item written anew", [&](KavelRTItem& i) { return i.CreateBackend(i.Handle, "Body", 1); }, blank},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto item = Connected("old content");
    // Must be set before the edit: it makes AppendText keep its records in Backend->records
    // instead of leaving nothing for the later Save to write.
    item->CacheRecords = 1;
    ASSERT_NE(item->Everything, nullptr);
    ASSERT_EQ(item->Everything->AppendText(" and an edit", 12, nullptr), 0);
    // If nothing were cached, the Save below would have no stale records to write and the test
    // would prove nothing.
    ASSERT_NE(item->Backend->records, nullptr) << "the edit is cached";
    EXPECT_EQ(c.replace(*item), 0);
    // This is the moment stale records would do harm: written now, they would bring back "old
    // content and an edit" over the replacement.
    EXPECT_EQ(item->Save(), 0);
    EXPECT_EQ(StoredRecords(item->Handle, "Body"), c.stored);
  }
}

TEST_F(ItemCopies, CopyItemWritesIntoTheNamedDocumentAndStoresIt) {
  auto item = Connected("copied by name");
  const Bytes wanted = StoredRecords(item->Handle, "Body");
  const plat::NOTEHANDLE own_note = item->Handle;
  plat::NOTEID target_id = 0;
  OpenNewNote({TextItem("Subject", "target")}, &target_id);
  char id_text[16];
  // The text form of a note ID is its hexadecimal digits without a prefix, so an ID of 0x8FA would
  // be passed as "8fa".
  std::snprintf(id_text, sizeof id_text, "%x", unsigned(target_id));
  const struct {
    const char* label;
    std::function<uint16_t()> copy;
    // Each case writes to its own item name, so the second cannot pass on what the first left in
    // the shared target note.
    const char* name;
  } cases[] = {
      {"note ID", [&] { return item->CopyItem("", db_.path().c_str(), target_id, "ByID", 0); }, "ByID"},
      {"document-ID text", [&] { return item->CopyItem("", db_.path().c_str(), id_text, "ByText", 0); }, "ByText"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.copy(), 0);
    // The target is opened anew for each case and the test never saves it, so CopyItem has to
    // store the note itself.
    const plat::NOTEHANDLE stored = OpenStored(target_id);
    EXPECT_EQ(StoredRecords(stored, c.name), wanted);
  }
  EXPECT_EQ(item->Handle, own_note) << "the item stays on its own note";
  EXPECT_EQ(item->IsConnected, 1);
}

TEST_F(ItemCopies, CopyItemRefusals) {
  auto item = Connected("x");
  const std::string path = db_.path();
  // The cast picks the note ID overload. An empty database path and an empty item name both count
  // as bad connection texts, before any note is looked for.
  EXPECT_EQ(item->CopyItem("", "", uint32_t(1), "Body", 0), kStatusBadConnectionText);
  EXPECT_EQ(item->CopyItem("", path.c_str(), uint32_t(1), "", 0), kStatusBadConnectionText);
  EXPECT_EQ(item->CopyItem("", path.c_str(), "xyz-not-an-id-text-at-all", "Body", 0), kStatusNotFound);
  // A bare nullptr would fit both the text and the UNIVERSALNOTEID pointer, so the cast is what
  // selects the overload.
  EXPECT_EQ(item->CopyItem("", path.c_str(), static_cast<plat::UNIVERSALNOTEID*>(nullptr), "Body", 0),
            kStatusBadArgument);
  EXPECT_NE(item->CopyItem("", path.c_str(), uint32_t(0x7FFFF0), "Body", 0), 0) << "no such note";
  // CopyItem takes a server, path and name of its own; a failed call must not leave the item
  // without the texts of its own connection.
  EXPECT_NE(item->FieldName, nullptr) << "the item keeps its connection texts";
  KavelRTItem unconnected(&session_);
  EXPECT_EQ(unconnected.CopyItem("", path.c_str(), uint32_t(1), "Body", 0), kStatusNotConnected);
}

// The note holds two "Body" items, which are listed once, a "$Body", a MIME part "Memo" and a
// plain text "Subject", which is not listed in any case. The two flags add the MIME part and the
// names starting with a dollar sign independently of each other.
TEST_F(ItemCopies, GetRTFieldsListsEachRichTextFieldOnce) {
  const plat::NOTEHANDLE note = OpenNewNote({Body("a"), Body("b"), Body("c", "$Body"),
                                             ItemSpec{"Memo", plat::TYPE_MIME_PART, 0, Bytes(24, 0)},
                                             TextItem("Subject", "s")});
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
  // Room for 4096 characters and the terminator, the size the overflow test below holds
  // GetRTFields to.
  char list[4097];
  const struct {
    int mime, dollar;
    const char* expected;
  } cases[] = {{0, 0, "Body"}, {1, 1, "Body,$Body,Memo"}, {1, 0, "Body,Memo"}, {0, 1, "Body,$Body"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // Filling the buffer with 'x' makes a missing terminator, or a leftover from the previous
    // case, show up in the comparison.
    std::memset(list, 'x', sizeof list);
    EXPECT_EQ(item.GetRTFields(list, c.mime, c.dollar), 0);
    EXPECT_STREQ(list, c.expected);
  }
  EXPECT_EQ(item.GetRTFields(nullptr, 0, 0), kStatusMissingArgument);
  KavelRTItem unconnected(&session_);
  EXPECT_EQ(unconnected.GetRTFields(list, 0, 0), kStatusNotConnected);
}

TEST_F(ItemCopies, GetRTFieldsStopsBeforeTheDestinationOverflows) {
  std::vector<ItemSpec> items;
  // Names are 121 or 122 characters, so all sixty with their commas need 7369, well beyond the
  // buffer. Taken in order, 33 names fit: 10 * 121 + 23 * 122 + 32 commas = 4048, and one more
  // with its comma would make 4171.
  for (int i = 0; i < 60; ++i) items.push_back(Body("x", (std::string(120, 'F') + std::to_string(i)).c_str()));
  const plat::NOTEHANDLE note = OpenNewNote(items);
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectBackend(note, "F", 1), 0);
  // The 64 extra bytes are a guard zone behind the 4097 the call may use, so an overrun lands in
  // memory the test owns and can inspect.
  std::string list(4097 + 64, '#');
  EXPECT_EQ(item.GetRTFields(list.data(), 0, 0), 0);
  const size_t length = std::strlen(list.c_str());
  // The lower bound shows that the list was filled until about one more name would not fit, rather
  // than given up early.
  EXPECT_GT(length, 3964u);
  EXPECT_LE(length, 4096u);
  // Index 4097 is the first byte past the buffer; it must still hold the fill character.
  EXPECT_EQ(list[4097], '#');
}

TEST_F(ItemCopies, GetFormNameReadsTheFormItem) {
  const plat::NOTEHANDLE note = OpenNewNote({Body("x"), TextItem("Form", "Memo")});
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectBackend(note, "Body", 0), 0);
  char form[64] = "junk";
  // Starting at -1 shows that the 0 checked below was written by the call. It is 0 because the
  // name came from the note's own Form item.
  int from_default = -1;
  EXPECT_EQ(item.GetFormName(form, &from_default), 0);
  EXPECT_STREQ(form, "Memo");
  EXPECT_EQ(from_default, 0);
  // The second output is optional, the form buffer is not.
  EXPECT_EQ(item.GetFormName(form, nullptr), 0);
  EXPECT_EQ(item.GetFormName(nullptr, nullptr), kStatusMissingArgument);
  KavelRTItem unconnected(&session_);
  EXPECT_EQ(unconnected.GetFormName(form, &from_default), kStatusNotConnected);
}

// Reads in binary so that bytes compare exactly. A file that cannot be opened gives an empty
// string, not an error.
std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ItemCopies, ExportWritesACDFileOnlyForTheCDExtension) {
  auto item = Connected("exported text");
  const std::filesystem::path cd = data_dir().File("out.cd");
  const std::filesystem::path txt = data_dir().File("out.txt");
  // With no format given, the ".cd" extension of the path decides that CD records are written.
  EXPECT_EQ(item->Export(cd.c_str(), nullptr), 0);
  const std::string written = FileBytes(cd);
  // Guards the substr and the comparison below against a file that holds no more than its two
  // leading bytes.
  ASSERT_GT(written.size(), 2u);
  // The explicit length is needed because the second byte is zero and would otherwise end the
  // string after one character.
  EXPECT_EQ(written.substr(0, 2), std::string("\x01\x00", 2));
  EXPECT_NE(written.find("exported text"), std::string::npos);
  // No filter and no CD-record file: nothing is written, and the call fails.
  for (const char* format : {static_cast<const char*>(nullptr), "", "Text"}) {
    SCOPED_TRACE(format ? format : "null");
    EXPECT_EQ(item->Export(txt.c_str(), format), kStatusBadArgument);
    // The return value and the Error field carry different codes for the same refusal, so callers
    // must not treat them as interchangeable.
    EXPECT_EQ(item->Error, kStatusMissingArgument);
    EXPECT_FALSE(std::filesystem::exists(txt));
  }
  EXPECT_EQ(item->Export(nullptr, nullptr), kStatusBadArgument);
  const std::filesystem::path by_format = data_dir().File("by_format.bin");
  // Naming the format "Item.CD" overrides the extension: the ".bin" file gets the same bytes as
  // the ".cd" one.
  EXPECT_EQ(item->Export(by_format.c_str(), "Item.CD"), 0);
  EXPECT_EQ(FileBytes(by_format), written);
  EXPECT_NE(item->Export(data_dir().File("no/such/dir/x.cd").c_str(), nullptr), 0) << "a failure is reported";
}

// An export that fails leaves the file that stood at the path as it was,
// and nothing beside it.
TEST_F(ItemCopies, AFailedExportLeavesTheFileAsItWas) {
  auto item = Connected("exported text");
  const char text_value[] = {0, 0, 'x'};
  // A second "Body" of plain text type now stands beside the rich text one under the same name,
  // which is what makes the export fail.
  ASSERT_EQ(plat::ItemAppend(item->Handle, 0, "Body", 4, plat::TYPE_TEXT, text_value, sizeof text_value), 0);
  // A folder of its own keeps other files in the data directory out of the count at the end.
  const std::filesystem::path folder = data_dir().File("exports");
  std::filesystem::create_directory(folder);
  const std::filesystem::path cd = folder / "out.cd";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // export runs.
  std::ofstream(cd, std::ios::binary) << "keep me";
  EXPECT_NE(item->Export(cd.c_str(), nullptr), 0);
  EXPECT_EQ(FileBytes(cd), "keep me");
  // The one entry allowed is out.cd itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no part file is left";
}

}  // namespace
}  // namespace itemtest
