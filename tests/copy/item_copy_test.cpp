// Whole rich text items copied between notes and within one: links given
// their entries, objects and files carried, the replaced item's objects
// removed (and only those that nothing else names), failures leaving the
// target as it was; the copy for web publishing.
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "platform/alloc_hook.h"
#include "platform/attach.h"
#include "platform/composite.h"
#include "platform/status.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/ole.h"
#include "richtext/engine/action.h"
#include "richtext/records/record_header.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/cd_stream.h"
#include "tests/support/fixtures.h"
#include "tests/support/font_faces.h"
#include "tests/support/record_nodes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "richtext/model/action_context.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::ItemSpec;

uint16_t Sig(const Bytes& r) { return testsupport::NodeSignatureOf(r); }

// Cuts a stream into records by the spans that RecordSpans finds. Each record is copied, so the
// result may outlive the stream, and a record's index here is its place in the item.
std::vector<Bytes> Split(const Bytes& stream) {
  std::vector<Bytes> records;
  for (const auto& [offset, length] : testsupport::RecordSpans(stream))
    records.emplace_back(stream.begin() + std::ptrdiff_t(offset), stream.begin() + std::ptrdiff_t(offset + length));
  return records;
}


// Gives the begin record alone: a test that wants a whole hotspot adds its text and a
// HotspotEndRecord. The '\0' is appended because the size of a std::string does not count its own
// terminator.
Bytes FileHotspot(const std::string& name) { return testsupport::HotspotWithData(4, 0, name + '\0'); }

// A font table of one face, used as the value of a "$Fonts" item. The number is the one that the
// text records of the same note give as their face.
Bytes FontsRecord(uint8_t face, const char* name) { return testsupport::FontFaceTable{{face, name}}.Record(); }

// Holds one session and one database for a test, along with every note and item the helpers open.
// Tests get plain handles and pointers from Note and Item and must not close or delete them.
class ItemCopyTest : public testsupport::DataDirTest {
 protected:
  ItemCopyTest() : db_("copy.nsf") {}
  // The items are connected to the note handles, so they go before the notes are closed. Left to
  // the members' own destruction, they would outlive the handles, because that runs after this
  // body.
  ~ItemCopyTest() override {
    items_.clear();
    for (plat::NOTEHANDLE note : notes_) plat::NoteClose(note);
  }
  // Stores a new document with the given items and opens it. The handle stays open until the
  // fixture is destroyed, so a test can make many notes without closing them.
  plat::NOTEHANDLE Note(std::vector<ItemSpec> items) {
    const plat::NOTEID id = db_.AddDocument(std::move(items));
    plat::NOTEHANDLE note = 0;
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), id, 0, &note), "open");
    notes_.push_back(note);
    return note;
  }
  // Connects with 1 as the last argument, which also works for an item the note does not have yet,
  // such as "Copy" or the Body of an empty target. The pointer stays good while items_ grows,
  // since the vector moves only the unique_ptr, and ends with items_.clear().
  KavelRTItem* Item(plat::NOTEHANDLE note, const char* name = "Body") {
    items_.push_back(std::make_unique<KavelRTItem>(&session_));
    EXPECT_EQ(items_.back()->ConnectBackend(note, name, 1), 0);
    return items_.back().get();
  }
  // Reads an attachment whole, so one comparison checks presence and content together. Any
  // non-zero status gives "(none)", whether the attachment is absent or could not be read. The
  // buffer belongs to the caller and is released with free.
  std::string Attached(plat::NOTEHANDLE note, const char* name) {
    char* bytes = nullptr;
    uint32_t size = 0;
    if (ReadAttachmentToMemory(note, name, &bytes, &size, 0)) return "(none)";
    std::string content(bytes, size);
    std::free(bytes);
    return content;
  }
  // Counts through the scan's callback, which returns false after each entry so that the scan goes
  // on to the next.
  int AttachmentCount(plat::NOTEHANDLE note) {
    int count = 0;
    // A note without attachments answers not-found; the count says it.
    (void)ScanAttachments(note, [&](const AttachmentEntry&) { return ++count, false; });
    return count;
  }
  // Writes the bytes to one fixed path, so a second call replaces the first file: pass the path to
  // OleObjectCreateFromFile before calling again. The temporary stream is closed at the end of its
  // statement, so the file is complete when the path is returned.
  std::string StorageFile(const std::string& bytes) {
    const std::string path = data_dir().File("storage.bin");
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Declared first and so destroyed last: the items keep its address.
  RAZAviZiredod session_;
  testsupport::TestDatabase db_;
  std::vector<plat::NOTEHANDLE> notes_;
  std::vector<std::unique_ptr<KavelRTItem>> items_;
};

// Copies "Body" to "Copy" in the same note and compares them record by record. EXT9 has no stored
// object here, and the copy must still succeed, since nothing is carried within one note.
TEST_F(ItemCopyTest, WithinOneNoteOnlyLinksChange) {
  const CdStream body{testsupport::PabDefinitionRecord({}),
                      testsupport::PabReferenceRecord(1),
                      testsupport::TextRecord("before"),
                      testsupport::IndexedLinkRecord(0, "doc"),
                      testsupport::ResourceRecord(0x2, 2, 0, "", "", testsupport::LinkBytes(4), "own"),
                      testsupport::OleObjectRecord("EXT9"),
                      FileHotspot("a.txt"),
                      testsupport::TextRecord("after"),
                      testsupport::HotspotEndRecord()};
  // The link table has one entry, so index 0 in the body's link resolves to LinkBytes(7). The
  // resource record already holds LinkBytes(4); the different number shows which entry ended up
  // where.
  plat::NOTEHANDLE note =
      Note({testsupport::CompositeItem("Body", body), testsupport::LinkTableItem({testsupport::LinkBytes(7)})});
  ASSERT_EQ(plat::AttachBytes(note, "x", 1, "a.txt", 0), 0);
  // The 1 goes with a source and target in the same note; the copies from one note to another pass
  // 0.
  ASSERT_EQ(CopyRichTextItem(Item(note), Item(note, "Copy"), 1, 0), 0);
  const std::vector<Bytes> source = Split(testsupport::StoredRecords(note, "Body"));
  const std::vector<Bytes> copy = Split(testsupport::StoredRecords(note, "Copy"));
  ASSERT_EQ(copy.size(), source.size());
  for (size_t i = 0; i < copy.size(); ++i) {
    SCOPED_TRACE(i);
    // Records 0 to 2 are the paragraph definition, its reference and "before", so 3 is the indexed
    // link, the one record that must change.
    if (i == 3) {
      EXPECT_EQ(Sig(copy[i]), kSigDocLinkInline);
      const Bytes entry = testsupport::LinkBytes(7);
      // In the inline link the entry follows the first four bytes.
      EXPECT_TRUE(std::equal(entry.begin(), entry.end(), copy[i].begin() + 4));
    } else {
      EXPECT_EQ(copy[i], source[i]);  // the element with its entry already in it included
    }
  }
  EXPECT_EQ(AttachmentCount(note), 1);  // nothing carried within one note
}

// Three things are missing from the source: the link table that index 5 would need, the
// description of EXT2, and the attachment missing.pdf. None of them fails the copy. Seven records
// go in and six come out, the link being the one dropped.
TEST_F(ItemCopyTest, ForeignCopyKeepsWhatItCannotCarry) {
  plat::NOTEHANDLE source = Note({testsupport::CompositeItem(
      "Body", CdStream{testsupport::TextRecord("one"), testsupport::IndexedLinkRecord(5, "gone"), testsupport::OleObjectRecord("EXT2"),
                       FileHotspot("missing.pdf"), testsupport::TextRecord("two"), testsupport::HotspotEndRecord(),
                       testsupport::TextRecord("three")})});
  // The object's storage exists, its description does not.
  ASSERT_EQ(plat::AttachBytes(source, "storage", 7, "EXT2", 0), 0);
  plat::NOTEHANDLE target = Note({});
  ASSERT_EQ(CopyRichTextItem(Item(source), Item(target), 0, 0), 0);
  std::vector<uint16_t> signatures;
  for (const Bytes& r : Split(testsupport::StoredRecords(target, "Body"))) signatures.push_back(Sig(r));
  // The link without an entry is left out; everything else is there.
  EXPECT_EQ(signatures, (std::vector<uint16_t>{kSigText, kSigOleObject, kSigHotspotBeginV4, kSigText,
                                                kSigHotspotEndV4, kSigText}));
  EXPECT_EQ(Attached(target, "EXT2"), "storage");
  const Bytes info = testsupport::StoredRecords(target, plat::kOleInfoItem);
  // The fixed part of the description record takes 36 bytes, so the reads at 6 and 30 lie inside
  // it.
  ASSERT_GE(info.size(), 36u);
  EXPECT_EQ(ReadWord(info.data() + 6), 0);  // no description
  EXPECT_EQ(ReadWord(info.data() + 30), 0);  // no format
  EXPECT_EQ(Attached(target, "missing.pdf"), "(none)");
}

// Three attachments of the target cover the three outcomes: report.pdf is named by the old and the
// new item and is replaced, gone.pdf is named by the old item alone and is removed, other.pdf is
// named by no record and stays. That leaves two.
TEST_F(ItemCopyTest, ReplacedItemLosesItsOwnObjectsNotTheCarriedOnes) {
  plat::NOTEHANDLE source =
      Note({testsupport::CompositeItem("Body", CdStream{FileHotspot("report.pdf"), testsupport::TextRecord("new"),
                                                         testsupport::HotspotEndRecord(),
                                                         testsupport::TextRecord(std::string(120, 'n'))})});
  ASSERT_EQ(plat::AttachBytes(source, "new", 3, "report.pdf", 0), 0);
  // The 120 characters of text make the item long enough for its objects to be removed. A very
  // short target item keeps them, as ShortTargetItemKeepsItsObjects shows, and gone.pdf would then
  // still be there.
  plat::NOTEHANDLE target = Note({testsupport::CompositeItem(
      "Body", CdStream{FileHotspot("report.pdf"), testsupport::TextRecord("old"), testsupport::HotspotEndRecord(),
                       FileHotspot("gone.pdf"), testsupport::TextRecord("old"), testsupport::HotspotEndRecord(),
                       testsupport::TextRecord(std::string(120, 'o'))})});
  ASSERT_EQ(plat::AttachBytes(target, "old", 3, "report.pdf", 0), 0);
  ASSERT_EQ(plat::AttachBytes(target, "gone", 4, "gone.pdf", 0), 0);
  ASSERT_EQ(plat::AttachBytes(target, "other", 5, "other.pdf", 0), 0);
  ASSERT_EQ(CopyRichTextItem(Item(source), Item(target), 0, 0), 0);
  EXPECT_EQ(Attached(target, "report.pdf"), "new");
  EXPECT_EQ(Attached(target, "gone.pdf"), "(none)");
  EXPECT_EQ(Attached(target, "other.pdf"), "other");
  EXPECT_EQ(AttachmentCount(target), 2);
}

// The replaced item's objects go only when no rich text of the note names
// them any more: within one note the source and the new copy still do.
TEST_F(ItemCopyTest, ObjectsThatRecordsStillNameStay) {
  // Keeps the replaced items long enough that their objects are considered for removal at all;
  // with a short item both cases would pass without testing anything.
  const std::string padding(120, 'p');
  const CdStream refers{testsupport::OleObjectRecord("EXT9"), FileHotspot("a.txt"), testsupport::TextRecord("t"),
                        testsupport::HotspotEndRecord(), testsupport::TextRecord(padding)};
  {
    SCOPED_TRACE("a second copy within one note");
    plat::NOTEHANDLE note = Note({testsupport::CompositeItem("Body", refers)});
    ASSERT_EQ(plat::AttachBytes(note, "x", 1, "a.txt", 0), 0);
    ASSERT_EQ(plat::OleObjectCreateFromFile(note, StorageFile("ole").c_str(), "EXT9", nullptr, "Body"), 0);
    // Round 0 creates "Copy"; round 1 replaces it, and that is when its objects come up for
    // removal. "Body" still names both, so they must survive.
    for (int round = 0; round < 2; ++round) ASSERT_EQ(CopyRichTextItem(Item(note), Item(note, "Copy"), 1, 0), 0);
    EXPECT_EQ(Attached(note, "a.txt"), "x");
    EXPECT_EQ(Attached(note, "EXT9"), "ole");
  }
  {
    SCOPED_TRACE("another item of the target note");
    // The new content names no object, so once "Body" is replaced, "Other" is the one item that
    // still refers to a.txt and EXT9.
    plat::NOTEHANDLE source = Note({testsupport::CompositeItem("Body", CdStream{testsupport::TextRecord("new")})});
    plat::NOTEHANDLE target =
        Note({testsupport::CompositeItem("Body", refers), testsupport::CompositeItem("Other", refers)});
    ASSERT_EQ(plat::AttachBytes(target, "x", 1, "a.txt", 0), 0);
    ASSERT_EQ(plat::OleObjectCreateFromFile(target, StorageFile("ole").c_str(), "EXT9", nullptr, "Other"), 0);
    ASSERT_EQ(CopyRichTextItem(Item(source), Item(target), 0, 0), 0);
    EXPECT_EQ(Attached(target, "a.txt"), "x");
    EXPECT_EQ(Attached(target, "EXT9"), "ole");
  }
}

// The counterpart of the padded tests: the replaced item is a hotspot around one letter, and its
// attachment stays although no record of the new item names it.
TEST_F(ItemCopyTest, ShortTargetItemKeepsItsObjects) {
  plat::NOTEHANDLE source = Note({testsupport::CompositeItem("Body", CdStream{testsupport::TextRecord("x")})});
  plat::NOTEHANDLE target = Note({testsupport::CompositeItem(
      "Body", CdStream{FileHotspot("keep.pdf"), testsupport::TextRecord("k"), testsupport::HotspotEndRecord()})});
  ASSERT_EQ(plat::AttachBytes(target, "kept", 4, "keep.pdf", 0), 0);
  ASSERT_EQ(CopyRichTextItem(Item(source), Item(target), 0, 0), 0);
  EXPECT_EQ(Attached(target, "keep.pdf"), "kept");
}

// In both cases the first source item is good and names f.txt, and the second one breaks the copy.
// The failure can thus come after the file was carried, and the target must lose it again as well
// as keep its old records.
TEST_F(ItemCopyTest, FailuresLeaveTheTargetAsItWas) {
  const CdStream old_body{testsupport::TextRecord("old")};
  struct Case {
    const char* what;
    std::vector<ItemSpec> source_items;
    plat::STATUS status;
    uint16_t error;
  };
  const ItemSpec carried = testsupport::CompositeItem("Body", CdStream{FileHotspot("f.txt"), testsupport::TextRecord("t"),
                                                                      testsupport::HotspotEndRecord()});
  // ItemValue starts with the two-byte type word. It is cut off because an ItemSpec takes the type
  // separately and the value without it.
  Bytes broken = CdStream{testsupport::TextRecord("t")}.ItemValue();
  broken.erase(broken.begin(), broken.begin() + 2);
  // The header claims a length of 400 while only a few bytes follow, so the record would end far
  // past the item's value.
  const Bytes cut = testsupport::RecordWithLength(kSigText, testsupport::HeaderForm::Word, 400, {'a', 'b'});
  broken.insert(broken.end(), cut.begin(), cut.end());
  const Case cases[] = {
      {"a second item that is text", {carried, {"Body", plat::TYPE_TEXT, 0, {'h', 'i'}}}, kStatusBadInput, 20026},
      {"a record running past its value", {carried, {"Body", plat::TYPE_COMPOSITE, 0, broken}}, plat::ERR_CORRUPT_VALUE,
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    plat::NOTEHANDLE source = Note(k.source_items);
    ASSERT_EQ(plat::AttachBytes(source, "f", 1, "f.txt", 0), 0);
    plat::NOTEHANDLE target = Note({testsupport::CompositeItem("Body", old_body)});
    const Bytes before = testsupport::StoredRecords(target, "Body");
    KavelRTItem* from = Item(source);
    EXPECT_EQ(CopyRichTextItem(from, Item(target), 0, 0), k.status);
    // The error is set on the source item. Bad input gives 20026 there; the corrupt value leaves
    // it 0 and is told by the status alone.
    EXPECT_EQ(from->Error, k.error);
    EXPECT_EQ(testsupport::StoredRecords(target, "Body"), before);
    EXPECT_EQ(AttachmentCount(target), 0);  // what was carried went again
  }
}

// Both notes use face 5, but for different fonts. Copied as it is, the text would turn into
// "Target Face"; it must get another number, under which the target's table holds "Source Face".
TEST_F(ItemCopyTest, FacesFollowTheMergedFontTable) {
  testsupport::FontId font;
  font.face = 5;
  plat::NOTEHANDLE source = Note({testsupport::CompositeItem("Body", CdStream{testsupport::TextRecord("a", font)}),
                                  {"$Fonts", plat::TYPE_COMPOSITE, 0, FontsRecord(5, "Source Face")}});
  plat::NOTEHANDLE target = Note({{"$Fonts", plat::TYPE_COMPOSITE, 0, FontsRecord(5, "Target Face")}});
  KavelRTItem* to = Item(target);
  ASSERT_EQ(CopyRichTextItem(Item(source), to, 0, 0), 0);
  const std::vector<Bytes> records = Split(testsupport::StoredRecords(target, "Body"));
  ASSERT_EQ(records.size(), 1u);
  // The face is the first byte of the text record's font, which follows the four-byte header.
  const uint8_t face = records[0][4];
  EXPECT_NE(face, 5);
  // A newly connected item looks the face up in what the note has stored, not in anything `to` may
  // still hold from the copy.
  KavelRTItem reread(&session_);
  ASSERT_EQ(reread.ConnectBackend(target, "Body", 0), 0);
  char name[64] = {};
  ASSERT_EQ(reread.FindFaceByID(face, name), 1u);
  EXPECT_STREQ(name, "Source Face");
  // The remapping flag lives in the session, which all items here share, so a copy has to leave it
  // off when it ends.
  EXPECT_EQ(session_.Globals->font_remap_active, 0);
}

// Each allocation of a copy that adds a face to the target's font table may
// fail in turn: a failed copy leaves the target's item as it was, and one
// that succeeds names only faces that the target's table holds.
TEST_F(ItemCopyTest, AShortageNeverLeavesAFaceTheTargetTableLacks) {
  testsupport::FontId font;
  font.face = 5;
  const std::vector<ItemSpec> source_items = {
      testsupport::CompositeItem("Body", CdStream{testsupport::TextRecord("a", font)}),
      {"$Fonts", plat::TYPE_COMPOSITE, 0, FontsRecord(5, "Source Face")}};
  const std::vector<ItemSpec> target_items = {
      testsupport::CompositeItem("Body", CdStream{testsupport::TextRecord("old")}),
      {"$Fonts", plat::TYPE_COMPOSITE, 0, FontsRecord(5, "Target Face")}};
  // The notes and items are made before the counting starts, here and in the loop, so that the
  // numbers refer to allocations of the copy itself.
  KavelRTItem* from = Item(Note(source_items));
  KavelRTItem* to = Item(Note(target_items));
  plat::CountAllocations();
  // A run without failures tells how many allocations one copy makes. With a count of 40, say, the
  // loop would fail numbers 0 to 39, one per round.
  ASSERT_EQ(CopyRichTextItem(from, to, 0, 0), 0);
  const uint64_t count = plat::AllocationsSeen();
  plat::DisarmAllocFailure();
  int failures = 0;
  for (uint64_t n = 0; n < count; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
    // Fresh notes for each round: a copy that succeeds changes the target and would alter the
    // allocations of the next one.
    plat::NOTEHANDLE target = Note(target_items);
    from = Item(Note(source_items));
    to = Item(target);
    const Bytes before = testsupport::StoredRecords(target, "Body");
    plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, 1);
    const plat::STATUS status = CopyRichTextItem(from, to, 0, 0);
    // Disarmed before anything is checked, because the checks allocate too.
    plat::DisarmAllocFailure();
    EXPECT_EQ(session_.Globals->font_remap_active, 0);
    // A copy may get over a failed allocation and report success. It then has to meet the full
    // result below: one text record whose face the stored table knows as "Source Face".
    if (status) {
      ++failures;
      EXPECT_EQ(testsupport::StoredRecords(target, "Body"), before);
      continue;
    }
    const std::vector<Bytes> records = Split(testsupport::StoredRecords(target, "Body"));
    ASSERT_EQ(records.size(), 1u);
    KavelRTItem reread(&session_);
    ASSERT_EQ(reread.ConnectBackend(target, "Body", 0), 0);
    char name[64] = {};
    EXPECT_EQ(reread.FindFaceByID(records[0][4], name), 1u);
    EXPECT_STREQ(name, "Source Face");
  }
  // If no round failed, the armed allocation never made a difference and the loop has proved
  // nothing about failures.
  EXPECT_GT(failures, 0);
}

// Carries an object with every field of its description set, then reads them back from the
// target's stored record. Each value differs from the zeros of an object without a description, so
// a lost field shows.
TEST_F(ItemCopyTest, OleObjectCopiedBetweenNotesKeepsItsDescription) {
  plat::NOTEHANDLE source = Note({testsupport::CompositeItem(
      "Body", CdStream{testsupport::OleObjectRecord("EXT7"), testsupport::PlainRecord(kSigOleObjectEnd, 0), testsupport::TextRecord("t")})});
  plat::OleObjectInfo info;
  info.description = "Sheet";
  for (int i = 0; i < 16; ++i) info.class_id[i] = uint8_t(0xA0 + i);
  info.format = 2;
  info.flags = 0x1;
  const std::string storage(5000, 's');
  ASSERT_EQ(plat::OleObjectCreateFromFile(source, StorageFile(storage).c_str(), "EXT7", &info, "Body"), 0);
  plat::NOTEHANDLE target = Note({});
  ASSERT_EQ(CopyRichTextItem(Item(source), Item(target), 0, 0), 0);
  EXPECT_EQ(Attached(target, "EXT7"), storage);
  const Bytes record = testsupport::StoredRecords(target, plat::kOleInfoItem);
  // The 36 fixed bytes are followed by 4 more and then the 5 characters of "Sheet", which
  // therefore start at 36 + 4 = 40.
  ASSERT_GE(record.size(), 36u + 4 + 5);
  EXPECT_EQ(std::string(record.begin() + 40, record.begin() + 45), "Sheet");
  // The class id takes bytes 12 to 27, the format the word at 30 and the flags the double word at
  // 32, which ends the fixed part.
  EXPECT_TRUE(std::equal(info.class_id, info.class_id + 16, record.begin() + 12));
  EXPECT_EQ(ReadWord(record.data() + 30), 2);
  EXPECT_EQ(ReadDword(record.data() + 32), 0x1u);
}

// An item's objects go, but for what another item of the note still names;
// one that is gone already is no failure.
TEST_F(ItemCopyTest, RemovingAnItemsObjectsKeepsWhatAnotherItemNames) {
  const CdStream body{FileHotspot("one.pdf"), testsupport::TextRecord("1"), testsupport::HotspotEndRecord(),
                      testsupport::OleObjectRecord("EXT3"),      testsupport::TextRecord("2"), FileHotspot("two.pdf"),
                      testsupport::TextRecord("3"), testsupport::HotspotEndRecord(),
                      testsupport::TextRecord(std::string(120, 'x'))};
  const CdStream other{testsupport::OleObjectRecord("EXT3"), testsupport::TextRecord(std::string(120, 'y'))};
  plat::NOTEHANDLE note = Note({testsupport::CompositeItem("Body", body), testsupport::CompositeItem("Other", other)});
  for (const char* name : {"one.pdf", "EXT3"}) ASSERT_EQ(plat::AttachBytes(note, "z", 1, name, 0), 0);
  // Despite its name, this call removes the objects that the item's records name.
  EXPECT_EQ(EnumerateItemForCopy(Item(note)), 0);
  EXPECT_EQ(Attached(note, "one.pdf"), "(none)");
  EXPECT_EQ(Attached(note, "EXT3"), "z");
  EXPECT_EQ(AttachmentCount(note), 1);
}

// An object carried by an earlier copy of the same source is there already;
// another object of its name is not overwritten.
TEST_F(ItemCopyTest, ACopyMadeAgainKeepsItsObjects) {
  const CdStream body{testsupport::OleObjectRecord("EXT7"), testsupport::PlainRecord(kSigOleObjectEnd, 0),
                      testsupport::TextRecord(std::string(120, 't'))};
  plat::NOTEHANDLE source = Note({testsupport::CompositeItem("Body", body)});
  ASSERT_EQ(plat::OleObjectCreateFromFile(source, StorageFile("ole").c_str(), "EXT7", nullptr, "Body"), 0);
  plat::NOTEHANDLE target = Note({});
  // Round 1 replaces the item that round 0 wrote, while EXT7 is already in the target. One
  // attachment must remain, with its content intact.
  for (int round = 0; round < 2; ++round) ASSERT_EQ(CopyRichTextItem(Item(source), Item(target), 0, 0), 0) << round;
  EXPECT_EQ(Attached(target, "EXT7"), "ole");
  EXPECT_EQ(AttachmentCount(target), 1);
  plat::NOTEHANDLE clash = Note({testsupport::CompositeItem("Body", CdStream{testsupport::TextRecord("mine")})});
  // The same name with other content: taking it for the source's object would show the wrong one,
  // and overwriting it would lose the target's own.
  ASSERT_EQ(plat::OleObjectCreateFromFile(clash, StorageFile("other").c_str(), "EXT7", nullptr, "Else"), 0);
  const Bytes before = testsupport::StoredRecords(clash, "Body");
  EXPECT_NE(CopyRichTextItem(Item(source), Item(clash), 0, 0), 0);
  EXPECT_EQ(Attached(clash, "EXT7"), "other");
  EXPECT_EQ(testsupport::StoredRecords(clash, "Body"), before);
}

// A picture between two texts gets a new paragraph with a paragraph reference before it and an
// empty text after it. Five records become eight; the texts stay because no picture list is asked
// for.
TEST_F(ItemCopyTest, WebCopyPutsEveryPictureOnItsOwnParagraph) {
  const CdStream body{testsupport::TextRecord("before"), testsupport::GraphicRecord(),
                      testsupport::ImageHeaderRecord(10, 10), testsupport::ImageSegmentRecord({1, 2, 3, 4}),
                      testsupport::TextRecord("after")};
  plat::NOTEHANDLE source = Note({testsupport::CompositeItem("Body", body)});
  plat::NOTEHANDLE target = Note({});
  ASSERT_EQ(CopyRichTextItemForWeb(Item(source), Item(target), 0, nullptr), 0);
  std::vector<uint16_t> signatures;
  std::vector<Bytes> records = Split(testsupport::StoredRecords(target, "Body"));
  for (const Bytes& r : records) signatures.push_back(Sig(r));
  EXPECT_EQ(signatures, (std::vector<uint16_t>{kSigText, kSigParagraph, kSigPabReference, kSigGraphic,
                                                kSigImageHeader, kSigImageSegment, kSigText, kSigText}));
  // The added reference names paragraph definition 1; the word follows the record's two-byte
  // start.
  EXPECT_EQ(ReadWord(records[2].data() + 2), 1);
  // Eight bytes are the four-byte header and the four-byte font, with no characters behind them.
  EXPECT_EQ(records[6].size(), 8u);  // the empty text after the picture

  // A picture at the very end gets its empty text too.
  plat::NOTEHANDLE last = Note({testsupport::CompositeItem(
      "Body", CdStream{testsupport::GraphicRecord(), testsupport::ImageHeaderRecord(1, 1)})});
  // The target already has a Body from the first copy, which this one replaces, so the last record
  // belongs to the second picture.
  ASSERT_EQ(CopyRichTextItemForWeb(Item(last), Item(target), 0, nullptr), 0);
  records = Split(testsupport::StoredRecords(target, "Body"));
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(Sig(records.back()), kSigText);
}

// With a list to fill, the copy drops the item's own texts and gives one address per image, in the
// order of the pictures.
TEST_F(ItemCopyTest, WebCopyListsTheAddressOfEveryImage) {
  Bytes gif_header = testsupport::ImageHeaderRecord(10, 10);
  // Marks the first image as a GIF. The second header keeps its default, and its address must say
  // jpeg.
  WriteWord(gif_header.data() + 6, 1);
  const CdStream body{testsupport::TextRecord("dropped"), testsupport::GraphicRecord(), gif_header,
                      testsupport::ImageSegmentRecord({1, 2}), testsupport::ParagraphRecord(),
                      testsupport::GraphicRecord(), testsupport::ImageHeaderRecord(10, 10),
                      testsupport::TextRecord("dropped too")};
  plat::NOTEHANDLE source = Note({testsupport::CompositeItem("Body", body)});
  plat::NOTEHANDLE target = Note({});
  std::vector<std::string> pictures;
  ASSERT_EQ(CopyRichTextItemForWeb(Item(source), Item(target), 0, &pictures), 0);
  ASSERT_EQ(pictures.size(), 2u);
  // The note's id is written as 32 hexadecimal digits and a terminator.
  char unid[33];
  // The address leads to the target, where the copied image lies, not to the source: database, a 0
  // for the view, the target note's id and the item name.
  const std::string base = "/copy.nsf/0/" + std::string(FormatNoteUNID(target, unid)) + "/Body/";
  // The offset of the first image header in the stored item, counted with
  // the type word.
  const Bytes value = testsupport::StoredValues(target, "Body").at(0);
  // The type word is cut off so that RecordSpans starts at the first record; its two bytes are
  // added again when header_at is set.
  const Bytes records(value.begin() + 2, value.end());
  size_t header_at = 0;
  for (const auto& [offset, length] : testsupport::RecordSpans(records)) {
    // Zero means that no header was found yet. A header that is found gives at least 2, so the
    // first one is kept and later ones are passed over.
    if (!header_at && Sig(Bytes(records.begin() + std::ptrdiff_t(offset), records.end())) == kSigImageHeader)
      header_at = offset + 2;
  }
  ASSERT_GT(header_at, 0u);
  char first[256];
  // The offset is written in hexadecimal: a header 26 bytes into the records counts as 28 and
  // appears as "0.1c". The ampersand is expected in its HTML form.
  std::snprintf(first, sizeof first, "%s0.%zx?OpenElement&amp;FieldElemFormat=gif", base.c_str(), header_at);
  EXPECT_EQ(pictures[0], first);
  EXPECT_NE(pictures[1].find("FieldElemFormat=jpeg"), std::string::npos);
  // Only the empty texts after the pictures are left of the item's texts.
  for (const Bytes& r : Split(testsupport::StoredRecords(target, "Body"))) {
    if (Sig(r) != kSigText) continue;
    EXPECT_EQ(r.size(), 8u);
  }
}

// Overwrites random bytes of a body that has links, a hotspot, an object and a resource record,
// and copies the result. Damaged items may still copy; what is checked is that a failure leaves
// the target's records alone.
TEST_F(ItemCopyTest, BadItemsNeverCrashAndFailuresChangeNothing) {
  // The fixed seed makes every run produce the same damage, so a failing round can be repeated.
  std::mt19937 random(3138);
  const Bytes seed = CdStream{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1),
                              testsupport::IndexedLinkRecord(0, "x"), FileHotspot("a.b"), testsupport::OleObjectRecord("EXT1"),
                              testsupport::ResourceRecord(0, 2, 0, "h", "p", {0, 0}, "m"),
                              testsupport::TextRecord("text")}
                         .ItemValue();
  for (int round = 0; round < 150; ++round) {
    Bytes value(seed.begin() + 2, seed.end());
    // Changes one to six bytes, anywhere in the value, so signatures, lengths and contents are all
    // hit. A byte may be picked twice or get its old value.
    for (int flips = 1 + int(random() % 6); flips > 0; --flips) value[random() % value.size()] = uint8_t(random());
    plat::NOTEHANDLE source = Note({{"Body", plat::TYPE_COMPOSITE, 0, value}});
    plat::NOTEHANDLE target = Note({testsupport::CompositeItem("Body", CdStream{testsupport::TextRecord("old")})});
    const Bytes before = testsupport::StoredRecords(target, "Body");
    // Odd rounds pass 1 although the notes differ, so that damaged records go through that way of
    // copying too.
    if (CopyRichTextItem(Item(source), Item(target), round % 2, 0) != 0) {
      EXPECT_EQ(testsupport::StoredRecords(target, "Body"), before);
    }
    // Drops the round's items; their notes stay open until the fixture is destroyed.
    items_.clear();
  }
}

TEST_F(ItemCopyTest, EveryFixtureBodyCopiesIntoANewNoteWhole) {
  TARNO_REQUIRE_FIXTURES();
  const auto& notes = testsupport::FixtureNotes();
  testsupport::TestDatabase source_db("fixtures.nsf");
  const auto imported = testsupport::ImportFixtures(source_db, notes);
  size_t copied = 0;
  for (const auto& composite : testsupport::FixtureComposites(notes)) {
    // This item holds the font table, not rich text to copy.
    if (composite.item_name == "$Fonts") continue;
    const testsupport::ImportedFixture* found = testsupport::FindImported(imported, composite.note);
    ASSERT_NE(found, nullptr);
    SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
    testsupport::OpenNote note(source_db.handle(), found->id);
    // Declared after the opened note and so destroyed before it, which keeps the handle open as
    // long as the item is connected to it.
    KavelRTItem source(&session_);
    // Items that do not connect are passed over; the count at the end makes sure that not all of
    // them were.
    if (source.ConnectBackend(note.handle(), composite.item_name.c_str(), 0) || !source.IsConnected) continue;
    plat::NOTEHANDLE target = Note({});
    KavelRTItem* to = Item(target);
    ASSERT_EQ(CopyRichTextItem(&source, to, 0, 0), 0);
    // Every record arrives; numbered links come as links with entries.
    const std::vector<Bytes> want = Split(testsupport::WithZeroPads(composite.records));
    const std::vector<Bytes> got = Split(testsupport::StoredRecords(target, "Body"));
    size_t links = 0;
    // An indexed link may arrive with its entry or be left out for want of one. Of 10 records with
    // 2 such links, 8 to 10 may arrive; a loss of any other kind beyond that fails.
    for (const Bytes& r : want) links += Sig(r) == kSigDocLinkIndexed;
    EXPECT_LE(got.size(), want.size());
    EXPECT_GE(got.size() + links, want.size());
    // The characters start at byte 8 of each text record. Joined in order, they must be the same
    // on both sides, which shows lost, changed or reordered text that the record counts would
    // miss.
    std::string text_want, text_got;
    for (const Bytes& r : want)
      if (Sig(r) == kSigText) text_want.append(r.begin() + 8, r.end());
    for (const Bytes& r : got)
      if (Sig(r) == kSigText) text_got.append(r.begin() + 8, r.end());
    EXPECT_EQ(text_got, text_want);
    ++copied;
    // Deletes the item behind `to`, so that items do not pile up over the fixtures.
    items_.clear();
  }
  // Without this, a run in which every item was passed over would succeed.
  EXPECT_GT(copied, 0u);
}

}  // namespace
