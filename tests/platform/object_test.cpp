// Database objects: allocation, ranged reads and writes, and the one store
// they share with attachments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/attach.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/object.h"
#include "platform/status.h"
#include "store_test_support.h"

using namespace plat;

namespace {

// Each byte is the top eight bits of a 32-bit state that wraps on overflow, so equal arguments
// give equal bytes, and a piece stored at the wrong offset would be very likely to show.
// Pattern(1, 1) steps the state to 1015568748, whose top byte is 60.
std::string Pattern(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t x = seed;
  for (char& c : bytes) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

// The read hands back a memory block that belongs to the caller, so the bytes are copied out while
// it is locked and the block is then unlocked and freed. A failed read returns before out is
// touched, which leaves the earlier contents in place.
[[nodiscard]] STATUS Read(DBHANDLE db, uint32_t id, uint32_t offset, uint32_t length, std::string* out) {
  DHANDLE block = 0;
  STATUS status = ObjectRead(db, id, offset, length, &block);
  if (status != NOERROR) return status;
  out->assign(static_cast<const char*>(MemLock(block)), MemSize(block));
  MemUnlock(block);
  MemFree(block);
  return NOERROR;
}

// Callback for AttachmentExtract; ctx must point to a std::string. It appends rather than assigns,
// so content delivered in several calls is joined in the order it arrives.
[[nodiscard]] STATUS Collect(void* ctx, const void* data, uint32_t len) {
  static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), len);
  return NOERROR;
}

// The "$FILE" value that names an object, as the attachment writers build it.
std::string FileValue(uint32_t object_id, uint32_t size, const std::string& name) {
  // Value-initialised, so the fields not set below are zero. The name follows the structure
  // without a terminator, and FileNameLength alone tells where it ends; "a.txt" gives
  // sizeof(FILEOBJECT) + 5 bytes.
  FILEOBJECT object{};
  object.Header.ObjectType = OBJECT_FILE;
  object.Header.RRV = object_id;
  object.FileNameLength = static_cast<uint16_t>(name.size());
  object.FileSize = size;
  return std::string(reinterpret_cast<const char*>(&object), sizeof object) + name;
}

// The helpers return values, and gtest's ASSERT macros work only in functions returning void. They
// use EXPECT instead, so a helper that fails still runs to its end and the test goes on.
class Objects : public store_test::StoreNoteTest {
 protected:
  // The size is fixed at allocation, so it is passed first and the bytes are then written in one
  // call. The class given here, 1, is what ObjectGetSize is later expected to report.
  uint32_t Allocate(const std::string& bytes) {
    uint32_t id = 0;
    EXPECT_EQ(ObjectAllocate(db_, static_cast<uint32_t>(bytes.size()), 1, 0, &id), NOERROR);
    EXPECT_EQ(ObjectWrite(db_, id, 0, bytes.data(), static_cast<uint32_t>(bytes.size())), NOERROR);
    return id;
  }
  std::string Extract(NOTEHANDLE note, const char* name) {
    AttachmentInfo info;
    EXPECT_EQ(AttachmentFind(note, name, &info), NOERROR) << name;
    std::string out;
    EXPECT_EQ(AttachmentExtract(note, info.item, Collect, &out), NOERROR) << name;
    return out;
  }
  // With a fresh originator ID and a note ID of zero, the next NoteUpdate stores the note as a new
  // one instead of writing over the note it was read from.
  void AsNewNote(NOTEHANDLE note) {
    ORIGINATORID oid;
    EXPECT_EQ(DbNewOriginatorID(db_, &oid), 0);
    NOTEID zero = 0;
    EXPECT_EQ(NoteSetHeader(note, NOTE_OID, &oid), 0);
    EXPECT_EQ(NoteSetHeader(note, NOTE_ID, &zero), 0);
  }
  uint32_t ObjectIdOf(NOTEHANDLE note, const char* name) {
    AttachmentInfo info;
    EXPECT_EQ(AttachmentFind(note, name, &info), NOERROR) << name;
    ItemRef ref;
    char item_name[16];
    EXPECT_EQ(ItemQuery(note, info.item, item_name, sizeof item_name, &ref), NOERROR);
    uint32_t id = 0;
    // The object ID starts right after the two-byte object type, an offset not suited to a direct
    // 32-bit load, hence the memcpy.
    std::memcpy(&id, store_test::ValueOf(ref).data() + 2, sizeof id);
    return id;
  }
};

TEST_F(Objects, ComeBackByteIdenticalWholeAndInRanges) {
  // An empty object, a single byte and 20 MiB (20971520 bytes).
  for (size_t size : {size_t{0}, size_t{1}, size_t{20} << 20}) {
    const std::string bytes = Pattern(size, static_cast<uint32_t>(size));
    const uint32_t id = Allocate(bytes);
    std::string back;
    ASSERT_EQ(Read(db_, id, 0, kObjectReadToEnd, &back), NOERROR) << size;
    EXPECT_TRUE(back == bytes) << size;
    // Starts at 99 so that the empty object's size of 0 proves the call filled it in.
    uint32_t stored = 99;
    uint16_t note_class = 0;
    EXPECT_EQ(ObjectGetSize(db_, id, OBJECT_FILE, &stored, &note_class, nullptr), NOERROR);
    EXPECT_EQ(stored, size);
    EXPECT_EQ(note_class, 1);
    // Only the 20 MiB object is long enough for this range, which ends at byte 17384.
    if (size > 1) {
      ASSERT_EQ(Read(db_, id, 1000, 16384, &back), NOERROR);
      EXPECT_TRUE(back == bytes.substr(1000, 16384));
    }
    // Freeing ends the ID's life: a later read reports ERR_ATTACHMENT, not an empty result.
    EXPECT_EQ(ObjectFree(db_, id), NOERROR);
    EXPECT_EQ(Read(db_, id, 0, kObjectReadToEnd, &back), ERR_ATTACHMENT);
  }
}

TEST_F(Objects, WritesInPiecesAtOffsetsAndRefusesRangesPastTheEnd) {
  const std::string bytes = Pattern(100000, 7);
  uint32_t id = 0;
  ASSERT_EQ(ObjectAllocate(db_, 100000, 1, 0, &id), NOERROR);
  for (uint32_t offset = 0; offset < bytes.size(); offset += 16384) {
    // Trims the last piece, because a write past the end is refused. 100000 bytes make six pieces
    // of 16384 and a seventh of 1696.
    uint32_t n = std::min<uint32_t>(16384, static_cast<uint32_t>(bytes.size()) - offset);
    ASSERT_EQ(ObjectWrite(db_, id, offset, bytes.data() + offset, n), NOERROR);
  }
  std::string back;
  ASSERT_EQ(Read(db_, id, 0, kObjectReadToEnd, &back), NOERROR);
  EXPECT_TRUE(back == bytes);
  EXPECT_EQ(Read(db_, id, 100000, kObjectReadToEnd, &back), NOERROR);  // nothing left: empty
  EXPECT_TRUE(back.empty());
  // One byte is left at offset 99999, so two bytes are refused outright rather than cut short. An
  // offset equal to the size is still valid for reading to the end, as above, but 100001 is not.
  EXPECT_EQ(ObjectWrite(db_, id, 99999, "ab", 2), ERR_BAD_ARGUMENT);
  EXPECT_EQ(Read(db_, id, 99999, 2, &back), ERR_BAD_ARGUMENT);
  EXPECT_EQ(Read(db_, id, 100001, kObjectReadToEnd, &back), ERR_BAD_ARGUMENT);
  EXPECT_EQ(ObjectWrite(db_, 424242, 0, "a", 1), ERR_ATTACHMENT);
  EXPECT_EQ(ObjectAllocate(db_, 1000000001, 1, 0, &id), ERR_NOT_SUPPORTED);
  EXPECT_EQ(ObjectAllocate(0, 1, 1, 0, &id), ERR_INVALID_HANDLE);
  EXPECT_EQ(ObjectRead(db_, id, 0, 1, nullptr), ERR_BAD_ARGUMENT);
}

TEST_F(Objects, AnObjectNamedByAFileItemIsThatAttachmentsContentAndGoesWithItsNote) {
  const std::string bytes = Pattern(70000, 3);
  const uint32_t id = Allocate(bytes);
  BLOCKID item;
  // From here the object's life is tied to the items that name it, not to the caller that
  // allocated it.
  ASSERT_EQ(store_test::Append(note_, "$FILE", TYPE_OBJECT, FileValue(id, 70000, "data.bin"), 7, &item),
            NOERROR);
  EXPECT_TRUE(Extract(note_, "data.bin") == bytes);  // before the note is ever stored
  ASSERT_EQ(NoteUpdate(note_, 0), NOERROR);
  NOTEID note_id = 0;
  EXPECT_EQ(NoteGetHeader(note_, NOTE_ID, &note_id), 0);
  // Closing the note and the databases makes the next extraction depend on what was stored, not on
  // what these handles held in memory.
  NoteClose(note_);
  note_ = 0;
  CloseDbs();
  db_ = OpenDb();
  ASSERT_EQ(NoteOpen(db_, note_id, 0, &note_), NOERROR);
  EXPECT_TRUE(Extract(note_, "data.bin") == bytes);

  // Copies stored as new notes (a duplicate, and the note itself stored
  // again under a new ID) keep the content when the first drops it.
  NOTEHANDLE copy = 0;
  ASSERT_EQ(NoteDuplicate(note_, &copy), NOERROR);
  AsNewNote(copy);
  ASSERT_EQ(NoteUpdate(copy, 0), NOERROR);
  // A second handle on the same stored note. Once AsNewNote has changed its header, storing it
  // makes a third note that names the same object.
  NOTEHANDLE again = 0;
  ASSERT_EQ(NoteOpen(db_, note_id, 0, &again), NOERROR);
  AsNewNote(again);
  ASSERT_EQ(NoteUpdate(again, 0), NOERROR);
  AttachmentInfo info;
  ASSERT_EQ(AttachmentFind(note_, "data.bin", &info), NOERROR);
  // Three stored notes name the object at this point. Storing note_ without its item leaves two,
  // so the object has to stay.
  ASSERT_EQ(AttachmentDelete(note_, info.item), NOERROR);
  ASSERT_EQ(NoteUpdate(note_, 0), NOERROR);
  EXPECT_EQ(ObjectGetSize(db_, id, OBJECT_FILE, nullptr, nullptr, nullptr), NOERROR);  // the copy's
  EXPECT_TRUE(Extract(copy, "data.bin") == bytes);
  EXPECT_TRUE(Extract(again, "data.bin") == bytes);
  // Each new note got its ID when it was stored, so the ID is read before the handle is closed and
  // then used to delete the note. After the second deletion no note names the object, and the
  // check below expects it gone.
  for (NOTEHANDLE h : {copy, again}) {
    NOTEID stored = 0;
    EXPECT_EQ(NoteGetHeader(h, NOTE_ID, &stored), 0);
    NoteClose(h);
    ASSERT_EQ(NoteDelete(db_, stored), NOERROR);
  }
  EXPECT_EQ(ObjectGetSize(db_, id, OBJECT_FILE, nullptr, nullptr, nullptr), ERR_ATTACHMENT);
}

TEST_F(Objects, DroppingTheNamingItemFreesTheObjectWhenTheNoteIsStored) {
  const uint32_t id = Allocate("abc");
  BLOCKID item;
  ASSERT_EQ(store_test::Append(note_, "$FILE", TYPE_OBJECT, FileValue(id, 3, "a.txt"), 7, &item), NOERROR);
  ASSERT_EQ(NoteUpdate(note_, 0), NOERROR);
  // The item is removed by its block, not with AttachmentDelete, so freeing the object cannot
  // depend on the attachment call. The earlier NoteUpdate matters: it makes this a change to a
  // note already stored with the object.
  ASSERT_EQ(ItemDeleteByBlock(note_, item), NOERROR);
  EXPECT_EQ(ObjectGetSize(db_, id, OBJECT_FILE, nullptr, nullptr, nullptr), NOERROR);  // until stored
  ASSERT_EQ(NoteUpdate(note_, 0), NOERROR);
  EXPECT_EQ(ObjectGetSize(db_, id, OBJECT_FILE, nullptr, nullptr, nullptr), ERR_ATTACHMENT);
}

TEST_F(Objects, AttachmentsOfEveryNoteHaveIdsOfTheirOwnAndReadHere) {
  const std::string first = Pattern(5000, 1), second = Pattern(300, 2);
  ASSERT_EQ(AttachBytes(note_, first.data(), 5000, "one.bin", 0), NOERROR);
  NOTEHANDLE other = 0;
  ASSERT_EQ(NoteCreate(db_, &other), NOERROR);
  ASSERT_EQ(AttachBytes(other, second.data(), 300, "two.bin", 0), NOERROR);
  // Both IDs are read before either note is stored, so they must already differ while the
  // attachments exist only in memory.
  const uint32_t a = ObjectIdOf(note_, "one.bin"), b = ObjectIdOf(other, "two.bin");
  EXPECT_NE(a, b);
  std::string back;
  ASSERT_EQ(Read(db_, a, 0, kObjectReadToEnd, &back), NOERROR);  // still only in memory
  EXPECT_TRUE(back == first);
  ASSERT_EQ(NoteUpdate(note_, 0), NOERROR);
  ASSERT_EQ(NoteUpdate(other, 0), NOERROR);
  ASSERT_EQ(Read(db_, b, 0, kObjectReadToEnd, &back), NOERROR);
  EXPECT_TRUE(back == second);
  // Reading to the end from 4000 returns the last 1000 of the 5000 bytes.
  ASSERT_EQ(Read(db_, a, 4000, kObjectReadToEnd, &back), NOERROR);
  EXPECT_TRUE(back == first.substr(4000));
  uint32_t size = 0;
  EXPECT_EQ(ObjectGetSize(db_, a, OBJECT_FILE, &size, nullptr, nullptr), NOERROR);
  EXPECT_EQ(size, 5000u);
  // Unlike an object from ObjectAllocate, one made by AttachBytes can be read by its ID but
  // neither written nor freed through it.
  EXPECT_EQ(ObjectWrite(db_, a, 0, "x", 1), ERR_NOT_SUPPORTED);  // changes only with its note
  EXPECT_EQ(ObjectFree(db_, a), ERR_NOT_SUPPORTED);
  uint32_t fresh = 0;
  ASSERT_EQ(ObjectAllocate(db_, 1, 1, 0, &fresh), NOERROR);
  // Objects and attachments draw on one range of IDs, so a new object must come after both
  // attachments and cannot take over either one's ID.
  EXPECT_GT(fresh, std::max(a, b));
  NoteClose(other);
}

}  // namespace
