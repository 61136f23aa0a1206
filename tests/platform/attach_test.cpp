/*
 * Checks that files attached to a note come back unchanged, whether they went in as bytes or from
 * disk and come out through a callback or into a file. Many tests follow one path: attach to the
 * fixture's open note, store it, reopen it by id under a second handle and extract from there, so
 * the answer comes from the database and not from the first handle. Other tests delete, copy or
 * re-store the note and check which contents survive. The last ones damage the stored items or
 * pass bad arguments and expect a status for each.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <filesystem>

#include "platform/attach.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "store_test_support.h"

using namespace plat;

namespace {

// Makes repeatable content from a seed; the 32-bit product wraps, which is well defined for
// unsigned values. The top byte is used because the lowest byte of such a generator repeats within
// 256 steps, so swapped 64 KB pieces could look alike.
std::string Pattern(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t x = seed;
  for (char& c : bytes) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

struct Collected {
  std::string bytes;
  uint32_t largest_piece = 0;
  int pieces = 0;
  // Pieces are counted from 1, so -1 never matches and the extraction runs to its end.
  int stop_after = -1;
};

// The extraction callback; ctx must point to a Collected. The piece that reaches stop_after is
// added before the stop status is returned, so its bytes are part of the result.
[[nodiscard]] STATUS Collect(void* ctx, const void* data, uint32_t len) {
  auto* out = static_cast<Collected*>(ctx);
  out->bytes.append(static_cast<const char*>(data), len);
  out->largest_piece = std::max(out->largest_piece, len);
  if (++out->pieces == out->stop_after) return ERR_NO_MORE_ENTRIES;
  return NOERROR;
}

// Adds the steps the tests share to a base fixture that supplies the database and an open note.
class Attach : public store_test::StoreNoteTest {
 protected:
  // Looks the attachment up by name and returns the bytes that arrived. The lookup itself must
  // succeed, even if the caller expects the extraction to fail.
  std::string Extract(NOTEHANDLE note, const char* name, STATUS expected = NOERROR) {
    AttachmentInfo info;
    EXPECT_EQ(AttachmentFind(note, name, &info), NOERROR) << name;
    Collected out;
    EXPECT_EQ(AttachmentExtract(note, info.item, Collect, &out), expected) << name;
    return out.bytes;
  }
  // The id is read after the update because a note whose id is zero gets one only when it is
  // stored. The handle stays open and usable.
  NOTEID Store(NOTEHANDLE note) {
    EXPECT_EQ(NoteUpdate(note, 0), NOERROR);
    NOTEID id = 0;
    EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &id), 0);
    return id;
  }
  // Opens a separate handle on the stored note, which the caller must close.
  NOTEHANDLE Reopen(NOTEID id) {
    NOTEHANDLE note = 0;
    EXPECT_EQ(NoteOpen(db_, id, 0, &note), NOERROR);
    return note;
  }
};

}  // namespace

TEST_F(Attach, BytesRoundTripInPiecesBeforeAndAfterTheNoteIsStored) {
  // 200000 bytes are three pieces of 65536 and one of 3392, hence the four pieces and the largest
  // of 64 KB expected below.
  const std::string big = Pattern(200000, 1);
  BLOCKID item;
  ASSERT_EQ(AttachBytes(note_, big.data(), static_cast<uint32_t>(big.size()), "report.pdf", 0x900, &item),
            NOERROR);
  // Empty content is a valid attachment, as long as the name is not empty.
  ASSERT_EQ(AttachBytes(note_, "", 0, "empty.txt", 0), NOERROR);
  Collected before;
  // The content can be read back before the note has ever been stored.
  ASSERT_EQ(AttachmentExtract(note_, item, Collect, &before), NOERROR);
  EXPECT_EQ(before.bytes, big);
  EXPECT_EQ(before.largest_piece, 64u * 1024);
  NOTEHANDLE reread = Reopen(Store(note_));
  AttachmentInfo info;
  // The name is matched without regard to case, while the answered name keeps the spelling it was
  // attached with.
  ASSERT_EQ(AttachmentFind(reread, "REPORT.PDF", &info), NOERROR);
  EXPECT_STREQ(info.name, "report.pdf");
  EXPECT_EQ(info.size, big.size());
  EXPECT_EQ(info.flags, 0x900);
  EXPECT_EQ(info.compression, 0);
  Collected after;
  ASSERT_EQ(AttachmentExtract(reread, info.item, Collect, &after), NOERROR);
  EXPECT_EQ(after.bytes, big);
  EXPECT_EQ(after.largest_piece, 64u * 1024);
  EXPECT_EQ(after.pieces, 4);
  EXPECT_EQ(Extract(reread, "empty.txt"), "");
  NoteClose(reread);
}

TEST_F(Attach, FileItemHoldsTheFileObjectAndTheName) {
  BLOCKID block;
  ASSERT_EQ(AttachBytes(note_, "12345", 5, "a b.txt", 0x0004, &block), NOERROR);
  ItemRef ref;
  char name[16];
  ASSERT_EQ(ItemQuery(note_, block, name, sizeof name, &ref), NOERROR);
  EXPECT_STREQ(name, "$FILE");
  EXPECT_EQ(ref.type, TYPE_OBJECT);
  // The value is a two-byte type word, the FILEOBJECT, and the seven characters of the name with
  // no terminating zero.
  ASSERT_EQ(ref.length, 2 + sizeof(FILEOBJECT) + 7);
  const auto* value = static_cast<const uint8_t*>(LockBlock(ref.value));
  FILEOBJECT object;
  // Copied out because the structure starts two bytes into the value and may not be aligned for
  // direct access.
  std::memcpy(&object, value + 2, sizeof object);
  // The unary plus passes the macro a copied value instead of a reference to the member.
  EXPECT_EQ(+object.Header.ObjectType, OBJECT_FILE);
  // The content already has an object number here, although the note has not been stored.
  EXPECT_NE(+object.Header.RRV, 0u);
  EXPECT_EQ(+object.FileNameLength, 7);
  EXPECT_EQ(+object.CompressionType, 0);
  EXPECT_EQ(+object.Flags, 0x0004);
  EXPECT_EQ(+object.FileSize, 5u);
  // Bytes from memory have no file time, yet the modified time is still filled in.
  EXPECT_NE(+object.FileModified.Innards[1], 0u);
  EXPECT_EQ(std::memcmp(value + 2 + sizeof object, "a b.txt", 7), 0);
}

TEST_F(Attach, FileFromDiskKeepsItsNameOrTheGivenOneAndExtractsToAFile) {
  const std::string content = Pattern(70000, 2);
  const std::string source = root_ + "/in/photo.JPG";
  store_test::WriteFile(source, content);
  // With a null name the last part of the path is used, so this attachment is called "photo.JPG".
  ASSERT_EQ(AttachFile(note_, source.c_str(), nullptr, 0), NOERROR);
  ASSERT_EQ(AttachFile(note_, source.c_str(), "renamed.jpg", 0), NOERROR);
  EXPECT_EQ(AttachFile(note_, (root_ + "/in/missing.jpg").c_str(), nullptr, 0), ERR_IO);
  // A folder is refused with the same status as a missing file, while an empty path counts as a
  // bad argument.
  EXPECT_EQ(AttachFile(note_, (root_ + "/in").c_str(), nullptr, 0), ERR_IO);
  EXPECT_EQ(AttachFile(note_, "", nullptr, 0), ERR_BAD_ARGUMENT);
  NOTEHANDLE reread = Reopen(Store(note_));
  AttachmentInfo info;
  ASSERT_EQ(AttachmentFind(reread, "photo.jpg", &info), NOERROR);
  const std::string target = root_ + "/out.jpg";
  ASSERT_EQ(AttachmentExtractToFile(reread, info.item, target.c_str()), NOERROR);
  EXPECT_EQ(store_test::ReadFile(target), content);
  EXPECT_EQ(Extract(reread, "renamed.jpg"), content);
  NoteClose(reread);
}

TEST_F(Attach, ListGivesEveryAttachmentInOrderAndStopsOnRequest) {
  for (const char* name : {"one.txt", "two.txt", "three.txt"})
    ASSERT_EQ(AttachBytes(note_, name, static_cast<uint32_t>(std::strlen(name)), name, 0), NOERROR);
  EXPECT_EQ(store_test::Append(note_, "$FILE", TYPE_TEXT, "not an object"), 0);  // skipped
  // The limit of 99 is beyond the three attachments, so the first list runs to its end; the second
  // is told to stop at 2.
  struct Names {
    std::vector<std::string> names;
    size_t stop_at = 99;
  } all, stopped;
  stopped.stop_at = 2;
  // The lambda captures nothing, so it can serve as a plain callback; its state travels through
  // ctx. The name is copied into a string of its own.
  auto list = [](void* ctx, const AttachmentInfo& info) -> STATUS {
    auto* names = static_cast<Names*>(ctx);
    names->names.push_back(info.name);
    return names->names.size() >= names->stop_at ? ERR_NO_MORE_ENTRIES : NOERROR;
  };
  ASSERT_EQ(AttachmentList(note_, list, &all), NOERROR);
  EXPECT_EQ(all.names, (std::vector<std::string>{"one.txt", "two.txt", "three.txt"}));
  EXPECT_EQ(AttachmentList(note_, list, &stopped), ERR_NO_MORE_ENTRIES);
  EXPECT_EQ(stopped.names.size(), 2u);
  NOTEHANDLE empty = 0;
  EXPECT_EQ(NoteCreate(db_, &empty), 0);
  // This shows that the callback is not called for a note without attachments: stopped already
  // holds two names, so a call would have returned the stop status.
  EXPECT_EQ(AttachmentList(empty, list, &stopped), NOERROR);
  NoteClose(empty);
}

TEST_F(Attach, DeletedAttachmentLeavesTheNoteAndItsObjectGoesOnUpdate) {
  ASSERT_EQ(AttachBytes(note_, "keep", 4, "keep.txt", 0), NOERROR);
  ASSERT_EQ(AttachBytes(note_, "drop", 4, "drop.txt", 0), NOERROR);
  // Storing first puts both contents into the database, so the later update has one to remove.
  NOTEID id = Store(note_);
  AttachmentInfo info;
  ASSERT_EQ(AttachmentFind(note_, "drop.txt", &info), NOERROR);
  ASSERT_EQ(AttachmentDelete(note_, info.item), NOERROR);
  // The deletion shows in the open note at once, before any update.
  EXPECT_EQ(AttachmentFind(note_, "drop.txt", &info), ERR_ATTACHMENT);
  EXPECT_EQ(AttachmentDelete(note_, info.item), ERR_ITEM_NOT_FOUND);
  ASSERT_EQ(NoteUpdate(note_, 0), NOERROR);
  NOTEHANDLE reread = Reopen(id);
  EXPECT_EQ(AttachmentFind(reread, "drop.txt", &info), ERR_ATTACHMENT);
  EXPECT_EQ(Extract(reread, "keep.txt"), "keep");
  NoteClose(reread);
  // The dropped content is gone from the file, not only from the note.
  DbClose(db_);
  // The database was closed by hand so that SQLite can open the file directly. Emptying the list
  // keeps the fixture from closing it again.
  open_dbs_.clear();
  sqlite3* conn = nullptr;
  ASSERT_EQ(sqlite3_open((data_dir_ + "/test.nsf").c_str(), &conn), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(conn, "SELECT count(*) FROM objects", -1, &count, nullptr);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  // The one remaining row is the content of keep.txt.
  EXPECT_EQ(sqlite3_column_int(count, 0), 1);
  sqlite3_finalize(count);
  sqlite3_close(conn);
}

TEST_F(Attach, CopiesCarryTheirAttachments) {
  const std::string content = Pattern(100000, 3);
  EXPECT_EQ(AttachBytes(note_, content.data(), static_cast<uint32_t>(content.size()), "data.bin", 0), 0);
  NOTEID id = Store(note_);
  // The copy gets a fresh originator id and a note id of zero, so storing it creates a second note
  // instead of replacing the original.
  NOTEHANDLE copy = 0;
  ASSERT_EQ(NoteDuplicate(note_, &copy), NOERROR);
  ORIGINATORID oid;
  EXPECT_EQ(DbNewOriginatorID(db_, &oid), 0);
  NOTEID zero = 0;
  EXPECT_EQ(NoteSetHeader(copy, NOTE_OID, &oid), 0);
  EXPECT_EQ(NoteSetHeader(copy, NOTE_ID, &zero), 0);
  // Deleting the original before the copy is stored loses nothing.
  NoteClose(note_);
  // Zeroed because the handle is closed and must not be closed again during teardown.
  note_ = 0;
  ASSERT_EQ(NoteDelete(db_, id), NOERROR);
  // The copy is still unstored here, and the note it was made from is gone. It must be able to
  // supply the content by itself.
  EXPECT_EQ(Extract(copy, "data.bin"), content);
  NOTEID copy_id = Store(copy);
  NoteClose(copy);
  NOTEHANDLE reread = Reopen(copy_id);
  EXPECT_EQ(Extract(reread, "data.bin"), content);
  NoteClose(reread);
}

// Here no copy is made: the same open note is stored twice, the second time with its ids replaced.
// Both stored notes must then hold the content, not just the newer one.
TEST_F(Attach, NoteStoredUnderANewIdTakesItsStoredObjectsAlong) {
  EXPECT_EQ(AttachBytes(note_, "payload", 7, "p.txt", 0), 0);
  NOTEID id = Store(note_);
  ORIGINATORID oid;
  EXPECT_EQ(DbNewOriginatorID(db_, &oid), 0);
  NOTEID zero = 0;
  EXPECT_EQ(NoteSetHeader(note_, NOTE_OID, &oid), 0);
  EXPECT_EQ(NoteSetHeader(note_, NOTE_ID, &zero), 0);
  NOTEID second = Store(note_);
  EXPECT_NE(second, id);
  NOTEHANDLE first = Reopen(id), other = Reopen(second);
  EXPECT_EQ(Extract(first, "p.txt"), "payload");
  EXPECT_EQ(Extract(other, "p.txt"), "payload");
  NoteClose(first);
  NoteClose(other);
}

TEST_F(Attach, CallbackStopIsReturnedAndAFailedExtractionKeepsTheOldFile) {
  const std::string content = Pattern(300000, 4);
  BLOCKID item;
  EXPECT_EQ(AttachBytes(note_, content.data(), static_cast<uint32_t>(content.size()), "big.bin", 0, &item), 0);
  Collected stopped;
  stopped.stop_after = 2;
  EXPECT_EQ(AttachmentExtract(note_, item, Collect, &stopped), ERR_NO_MORE_ENTRIES);
  // 300000 bytes would take five pieces; stopping at the second leaves exactly 131072.
  EXPECT_EQ(stopped.bytes.size(), 2u * 64 * 1024);

  const std::string target = root_ + "/existing.bin";
  store_test::WriteFile(target, "old content");
  BLOCKID text;
  EXPECT_EQ(store_test::Append(note_, "Plain", TYPE_TEXT, "x", 0, &text), 0);
  // A text item is no attachment, and it is refused before the existing target file is touched.
  EXPECT_EQ(AttachmentExtractToFile(note_, text, target.c_str()), ERR_ATTACHMENT);
  EXPECT_EQ(store_test::ReadFile(target), "old content");
  EXPECT_EQ(AttachmentExtractToFile(note_, item, (root_ + "/no/such/folder/x.bin").c_str()), ERR_IO);
  size_t files = 0;
  // The iterator does not go into subfolders, so existing.bin is the one file expected directly
  // under root_. A leftover temporary file would make it two.
  for (auto& entry : std::filesystem::directory_iterator(root_)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u) << "no partial file is left behind";
}

TEST_F(Attach, DamagedFileItemsGiveStatuses) {
  BLOCKID item;
  EXPECT_EQ(AttachBytes(note_, "abc", 3, "f.txt", 0, &item), 0);
  ItemRef ref;
  EXPECT_EQ(ItemQuery(note_, item, nullptr, 0, &ref), 0);
  // A valid value serves as the pattern for the damaged ones. Offsets below count from the start
  // of the FILEOBJECT: the object type is in bytes 0 and 1, and the RRV starts at byte 2.
  std::string value = store_test::ValueOf(ref);
  struct Case {
    std::string value;
    STATUS status;
  } cases[] = {
      {value.substr(0, 10), ERR_CORRUPT_VALUE},               // cut inside the file object
      {value.substr(0, value.size() - 1), ERR_CORRUPT_VALUE},  // cut inside the name
      {std::string("\x01\x00", 2) + value.substr(2), ERR_ATTACHMENT},  // another object type
  };
  for (const Case& c : cases) {
    BLOCKID damaged;
    EXPECT_EQ(store_test::Append(note_, "$FILE", TYPE_OBJECT, c.value, 0, &damaged), 0);
    AttachmentInfo info;
    Collected out;
    EXPECT_EQ(AttachmentInfoOf(note_, damaged, &info), c.status);
    EXPECT_EQ(AttachmentExtract(note_, damaged, Collect, &out), c.status);
    // Removed so that each damaged item is tested alone and none of the three is stored with the
    // note later.
    EXPECT_EQ(ItemDeleteByBlock(note_, damaged), 0);
  }
  // A size that disagrees with the content, and an object that is not there.
  std::string wrong_size = value;
  // The size becomes 9 while the stored content is still the 3 bytes of "abc". Only the extraction
  // can notice this, since the item is well formed.
  wrong_size[16] = 9;  // FileSize, low byte
  BLOCKID bad_size;
  EXPECT_EQ(store_test::Append(note_, "$FILE", TYPE_OBJECT, wrong_size, 0, &bad_size), 0);
  Collected out;
  EXPECT_EQ(AttachmentExtract(note_, bad_size, Collect, &out), ERR_CORRUPT_VALUE);
  std::string dangling = value;
  dangling[2] = 0x7F;  // RRV, low byte: no such object
  BLOCKID missing;
  EXPECT_EQ(store_test::Append(note_, "$FILE", TYPE_OBJECT, dangling, 0, &missing), 0);
  EXPECT_EQ(AttachmentExtract(note_, missing, Collect, &out), ERR_ATTACHMENT);
  EXPECT_EQ(ItemDeleteByBlock(note_, bad_size), 0);
  // The item with the missing object is deliberately left in, so this also shows that such a note
  // can be stored and reopened.
  NOTEHANDLE reread = Reopen(Store(note_));
  AttachmentInfo info;
  ASSERT_EQ(AttachmentFind(reread, "f.txt", &info), NOERROR);
  EXPECT_EQ(AttachmentExtract(reread, info.item, Collect, &out), NOERROR);
  ItemRef missing_ref;
  // Block ids from the old handle are not reused. The dangling item is found again as the next
  // "$FILE" after f.txt.
  ASSERT_EQ(ItemFindNext(reread, info.item, "$FILE", 5, &missing_ref), NOERROR);
  // The damage stays with its own item: f.txt was extracted just before, and the dangling one
  // gives the same status as before storing.
  EXPECT_EQ(AttachmentExtract(reread, missing_ref.item, Collect, &out), ERR_ATTACHMENT);
  NoteClose(reread);
}

TEST_F(Attach, BadArgumentsAndHandles) {
  BLOCKID item;
  EXPECT_EQ(AttachBytes(note_, nullptr, 3, "x", 0), ERR_BAD_ARGUMENT);
  EXPECT_EQ(AttachBytes(note_, "x", 1, nullptr, 0), ERR_BAD_ARGUMENT);
  EXPECT_EQ(AttachBytes(note_, "x", 1, "", 0), ERR_BAD_ARGUMENT);
  // The longest name allowed is 255 characters: 256 are refused, and the next line succeeds with
  // 255. That item then serves the null callback and null path checks.
  EXPECT_EQ(AttachBytes(note_, "x", 1, std::string(256, 'n').c_str(), 0), ERR_BAD_ARGUMENT);
  EXPECT_EQ(AttachBytes(note_, "x", 1, std::string(255, 'n').c_str(), 0, &item), NOERROR);
  EXPECT_EQ(AttachBytes(0, "x", 1, "x", 0), ERR_INVALID_HANDLE);
  AttachmentInfo info;
  EXPECT_EQ(AttachmentFind(0, "x", &info), ERR_INVALID_HANDLE);
  EXPECT_EQ(AttachmentFind(note_, "x", nullptr), ERR_BAD_ARGUMENT);
  EXPECT_EQ(AttachmentExtract(note_, item, nullptr, nullptr), ERR_BAD_ARGUMENT);
  EXPECT_EQ(AttachmentExtractToFile(note_, item, nullptr), ERR_BAD_ARGUMENT);
  EXPECT_EQ(AttachmentInfoOf(note_, NULLBLOCKID, &info), ERR_INVALID_HANDLE);
  EXPECT_EQ(AttachmentList(note_, nullptr, nullptr), ERR_BAD_ARGUMENT);
  NOTEHANDLE closed = 0;
  EXPECT_EQ(NoteCreate(db_, &closed), 0);
  BLOCKID closed_item;
  EXPECT_EQ(AttachBytes(closed, "x", 1, "x", 0, &closed_item), 0);
  NoteClose(closed);
  Collected out;
  // The block id was valid while its note was open. Once the note is closed, its handle is refused
  // and the callback's buffer is not needed.
  EXPECT_EQ(AttachmentExtract(closed, closed_item, Collect, &out), ERR_INVALID_HANDLE);
  EXPECT_EQ(AttachmentDelete(closed, closed_item), ERR_INVALID_HANDLE);
}
