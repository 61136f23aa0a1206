// OLE objects kept as blobs: byte-identical storages, their information
// items, and removal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/attach.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/ole.h"
#include "platform/status.h"
#include "store_test_support.h"

using namespace plat;

namespace {

// The state wraps at 32 bits and its top byte is taken, since the low bits of such a generator
// repeat after short periods. The same size and seed reproduce the same bytes.
std::string Pattern(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t x = seed;
  for (char& c : bytes) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

class OleObjects : public store_test::StoreNoteTest {};

TEST_F(OleObjects, StoragesComeBackByteIdenticalAfterTheNoteIsStored) {
  OleObjectInfo info;
  info.description = "Worksheet";
  // Fills all 16 bytes of the class ID; the literal's terminator is not copied.
  std::memcpy(info.class_id, "0123456789abcdef", 16);
  info.format = 3;
  info.flags = 0x5;
  NOTEID id = 0;
  int index = 0;
  for (size_t size : {size_t{0}, size_t{1}, size_t{20} << 20}) {
    const std::string bytes = Pattern(size, static_cast<uint32_t>(size) + 1);
    // Gives EXT0, EXT1 and EXT2. All three stay on the same note, so each later round stores the
    // note with the earlier objects still attached.
    const std::string name = "EXT" + std::to_string(index++);
    store_test::WriteFile(root_ + "/in.bin", bytes);
    ASSERT_EQ(OleObjectCreateFromFile(note_, (root_ + "/in.bin").c_str(), name.c_str(), &info, "Body"), NOERROR);
    ASSERT_EQ(NoteUpdate(note_, 0), NOERROR);
    EXPECT_EQ(NoteGetHeader(note_, NOTE_ID, &id), 0);
    // Extraction goes through a second handle opened after the update, so it works from the stored
    // note and not from note_.
    NOTEHANDLE reread = 0;
    ASSERT_EQ(NoteOpen(db_, id, 0, &reread), NOERROR);
    ASSERT_EQ(OleObjectExtractToFile(reread, name.c_str(), (root_ + "/out.bin").c_str()), NOERROR);
    EXPECT_TRUE(store_test::ReadFile(root_ + "/out.bin") == bytes) << size;
    NoteClose(reread);
  }
  // The information items name each object with its description and class.
  ItemRef ref;
  // Finds the first information item, which belongs to EXT0.
  ASSERT_EQ(ItemFind(note_, kOleInfoItem, sizeof kOleInfoItem - 1, &ref), NOERROR);
  EXPECT_EQ(ref.type, TYPE_COMPOSITE);
  const std::string value = store_test::ValueOf(ref);
  // A fixed part of 36 bytes, then the name (4), the description (9) and the field name (4): at
  // least 53 bytes. The strings stand end to end without terminators.
  ASSERT_GE(value.size(), 36u + 4 + 9 + 4);
  // The signature is put together low byte first, which does not depend on the machine's byte
  // order.
  EXPECT_EQ(static_cast<uint8_t>(value[0]) | static_cast<uint8_t>(value[1]) << 8, kSigOleObjectInfo);
  EXPECT_EQ(value.substr(12, 16), "0123456789abcdef");
  EXPECT_EQ(value[30], 3);
  EXPECT_EQ(value[32], 5);
  EXPECT_EQ(value.substr(36, 4 + 9 + 4), "EXT0WorksheetBody");
}

TEST_F(OleObjects, DeleteRemovesTheStorageAndItsInformationOnly) {
  store_test::WriteFile(root_ + "/a.bin", "storage a");
  store_test::WriteFile(root_ + "/b.bin", "storage b");
  ASSERT_EQ(OleObjectCreateFromFile(note_, (root_ + "/a.bin").c_str(), "A", nullptr, "Body"), NOERROR);
  ASSERT_EQ(OleObjectCreateFromFile(note_, (root_ + "/b.bin").c_str(), "B", nullptr, "Body"), NOERROR);
  // Object names are compared without regard to case, so "b" collides with "B" and is refused.
  EXPECT_EQ(OleObjectCreateFromFile(note_, (root_ + "/b.bin").c_str(), "b", nullptr, "Body"), ERR_EXISTS);
  ASSERT_EQ(OleObjectDelete(note_, "A"), NOERROR);
  AttachmentInfo info;
  EXPECT_EQ(AttachmentFind(note_, "A", &info), ERR_ATTACHMENT);
  ItemRef ref;
  ASSERT_EQ(ItemFind(note_, kOleInfoItem, sizeof kOleInfoItem - 1, &ref), NOERROR);
  // A's information item is gone, so the first one found is now B's, with its name right after the
  // 36-byte fixed part. The search that follows shows it is the only one left.
  EXPECT_EQ(store_test::ValueOf(ref).substr(36, 1), "B");
  EXPECT_EQ(ItemFindNext(note_, ref.item, kOleInfoItem, sizeof kOleInfoItem - 1, &ref), ERR_ITEM_NOT_FOUND);
  ASSERT_EQ(OleObjectExtractToFile(note_, "B", (root_ + "/out.bin").c_str()), NOERROR);
  EXPECT_EQ(store_test::ReadFile(root_ + "/out.bin"), "storage b");
  EXPECT_EQ(OleObjectDelete(note_, "A"), ERR_ATTACHMENT);
  EXPECT_EQ(OleObjectExtractToFile(note_, "A", (root_ + "/out.bin").c_str()), ERR_ATTACHMENT);
  // The source file does not exist. The search after this one shows that the failed call left no
  // information item behind.
  EXPECT_EQ(OleObjectCreateFromFile(note_, (root_ + "/missing.bin").c_str(), "C", nullptr, "Body"), ERR_IO);
  EXPECT_EQ(ItemFindNext(note_, ref.item, kOleInfoItem, sizeof kOleInfoItem - 1, &ref), ERR_ITEM_NOT_FOUND);
  // A name of 256 characters is refused as a bad argument, although the source file exists.
  EXPECT_EQ(OleObjectCreateFromFile(note_, (root_ + "/a.bin").c_str(), std::string(256, 'n').c_str(), nullptr,
                                    "Body"),
            ERR_BAD_ARGUMENT);
}

}  // namespace
