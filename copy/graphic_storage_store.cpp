// A picture's image records moved into a storage attachment of the note,
// and the storage form of the picture written in their place.
#include <cstdio>
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "copy/copy_services.h"
#include "copy/graphic_storage.h"
#include "platform/attach.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/object.h"
#include "richtext/construct/construct.h"
#include "format/record_layout.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"


namespace storage {

namespace {

uint32_t EvenLength(const cdrecord_info* node) { return node->record_length + (node->record_length & 1); }

}  // namespace

std::vector<uint16_t> PackSegments(const cdrecord_info* first, const cdrecord_info* last) {
  std::vector<uint16_t> lengths;
  uint32_t used = 0;  // of the current segment, its type word included
  for (const cdrecord_info* n = first; n; n = n->next) {
    const uint32_t size = EvenLength(n);
    if (used && used + size + kSegmentSlack > kSegmentLimit) {
      lengths.push_back(uint16_t(used));
      used = 0;
    }
    if (!used) used = 2;
    used += size;
    if (used > 0xFFFF) return {};
    if (n == last) break;
  }
  if (used) lengths.push_back(uint16_t(used));
  if (lengths.size() > kMaxSegments) return {};
  return lengths;
}

}  // namespace storage

namespace {

constexpr uint16_t kObjectClass = 1;
constexpr uint16_t kHostType = 0x0800;
constexpr uint16_t kFileItemFlags = plat::ITEM_SIGN | plat::ITEM_SEAL | plat::ITEM_SUMMARY;
constexpr int kHighestNumber = 999;
constexpr size_t kNameSize = 24;

// "Graphic", else the first of "Graphic0" to "Graphic999" the note does not
// use; false when all are in use.
bool FreeName(plat::NOTEHANDLE note, char name[kNameSize]) {
  std::snprintf(name, kNameSize, "Graphic");
  if (FindAttachmentByName(note, name, 0, nullptr) != 0) return true;
  for (int n = 0; n <= kHighestNumber; ++n) {
    std::snprintf(name, kNameSize, "Graphic%d", n);
    if (FindAttachmentByName(note, name, 0, nullptr) != 0) return true;
  }
  return false;
}

// The "$FILE" item naming the object; its block in *item.
[[nodiscard]] plat::STATUS AppendFileItem(plat::NOTEHANDLE note, const char* name, uint32_t object_id, uint32_t size,
                            plat::BLOCKID* item) {
  plat::FILEOBJECT object{};
  object.Header.ObjectType = plat::OBJECT_FILE;
  object.Header.RRV = object_id;
  object.FileNameLength = uint16_t(std::strlen(name));
  object.HostType = kHostType;
  object.FileSize = size;
  std::vector<uint8_t> value(sizeof object + object.FileNameLength);
  std::memcpy(value.data(), &object, sizeof object);
  std::memcpy(value.data() + sizeof object, name, object.FileNameLength);
  return plat::ItemAppend(note, kFileItemFlags, plat::kFileItemName, plat::kFileItemNameLength, plat::TYPE_OBJECT, value.data(),
                          uint32_t(value.size()), item);
}

// The records the storage form is written from.
struct Kept {
  const cdrecord_info* bitmap_header = nullptr;
  const cdrecord_info* image_header = nullptr;
  const cdrecord_info* end = nullptr;
};

// Fills the object's bytes: count, lengths, then the segments. Graphic and
// BEGIN records go through the writer as they pass.
[[nodiscard]] plat::STATUS FillObject(uint8_t* block, const std::vector<uint16_t>& lengths, const cdrecord_info* first,
                        const cdrecord_info* last, cdwriter_info* writer, Kept* kept) {
  WriteWord(block, uint16_t(lengths.size()));
  size_t at = 2;
  for (uint16_t length : lengths) WriteWord(block + at, length), at += 2;
  const cdrecord_info* n = first;
  for (uint16_t length : lengths) {
    WriteWord(block + at, storage::kSegmentType);
    size_t end = at + length;
    at += 2;
    for (; n && at < end; n = n == last ? nullptr : n->next) {
      std::memcpy(block + at, n->data, n->record_length);
      at += n->record_length + (n->record_length & 1);
      const uint16_t s = n->record_type;
      if (s == kSigGraphic || s == kSigBegin)
        if (plat::STATUS status = AppendCDRecord(n->data, s, n->record_length, writer)) return status;
      if (s == kSigBitmapHeader && !kept->bitmap_header) kept->bitmap_header = n;
      if (s == kSigImageHeader && !kept->image_header) kept->image_header = n;
      if (s == kSigEnd) kept->end = n;
    }
  }
  return 0;
}

[[nodiscard]] plat::STATUS WriteStorageLink(const char* name, cdwriter_info* writer) {
  const uint32_t name_length = uint32_t(std::strlen(name));
  const uint32_t length = storage_link::kText + name_length;
  uint8_t record[storage_link::kText + kNameSize + 1] = {};
  WriteWord(record, kSigStorageLink);
  WriteWord(record + kRecordLengthField, uint16_t(length));
  WriteWord(record + storage_link::kKind, storage_link::kAttachment);
  WriteWord(record + storage_link::kField6, 1);
  WriteWord(record + storage_link::kTextLength, uint16_t(name_length));
  std::memcpy(record + storage_link::kText, name, name_length);
  return AppendCDRecord(record, kSigStorageLink, length + (length & 1), writer);
}

// The range's bitmap header, or a new one of the image header's size (100
// by 100 without one).
[[nodiscard]] plat::STATUS WriteBitmapHeader(const Kept& kept, cdwriter_info* writer) {
  if (const cdrecord_info* h = kept.bitmap_header)
    return AppendCDRecord(h->data, h->record_type, h->record_length, writer);
  uint8_t record[bitmap_header::kLength] = {};
  WriteWord(record, kSigBitmapHeader);
  WriteDword(record + 2, bitmap_header::kLength);
  uint16_t width = 100, height = 100;
  if (const cdrecord_info* h = kept.image_header; h && h->record_length >= image_header::kHeight + 2) {
    width = ReadWord(h->data + image_header::kWidth);
    height = ReadWord(h->data + image_header::kHeight);
  }
  WriteWord(record + bitmap_header::kWidth, width);
  WriteWord(record + bitmap_header::kHeight, height);
  return AppendCDRecord(record, kSigBitmapHeader, bitmap_header::kLength, writer);
}

// Everything after the object and its "$FILE" item exist.
[[nodiscard]] plat::STATUS FillAndWrite(rtaction_info* c, const char* name, uint32_t object_id,
                          const std::vector<uint16_t>& lengths, uint32_t size, cdrecord_info* first,
                          cdrecord_info* last) {
  plat::DHANDLE handle = 0;
  if (plat::STATUS status = plat::MemAlloc(size, &handle)) return status;
  auto* block = static_cast<uint8_t*>(plat::MemLock(handle));
  Kept kept;
  plat::STATUS status = FillObject(block, lengths, first, last, &c->writer, &kept);
  if (!status) status = WriteStorageLink(name, &c->writer);
  if (!status) status = WriteBitmapHeader(kept, &c->writer);
  if (!status && kept.end) status = AppendCDRecord(kept.end->data, kSigEnd, kept.end->record_length, &c->writer);
  if (!status) status = plat::ObjectWrite(c->chunk->Item->DatabaseHandle, object_id, 0, block, size);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS StoreGraphicAsAttachment(rtaction_info* c, cdrecord_info* first, cdrecord_info* last,
                                                    std::string* attachment_name) {
  if (!c || !first || !last || !c->chunk || !c->chunk->Item) return kStatusOutOfMemory;
  KavelRTItem* item = c->chunk->Item;
  char name[kNameSize];
  // All thousand and one names taken: refused rather than a second
  // attachment of a name already in use.
  if (!FreeName(item->Handle, name)) return kStatusBadArgument;
  const std::vector<uint16_t> lengths = storage::PackSegments(first, last);
  if (lengths.empty()) return kStatusBadInput;
  uint32_t size = 2 + 2 * uint32_t(lengths.size());
  for (uint16_t length : lengths) size += length;
  uint32_t object_id = 0;
  if (plat::STATUS status = plat::ObjectAllocate(item->DatabaseHandle, size, kObjectClass, 0, &object_id))
    return status;
  plat::BLOCKID file_item{};
  plat::STATUS status = AppendFileItem(item->Handle, name, object_id, size, &file_item);
  if (!status) {
    status = FillAndWrite(c, name, object_id, lengths, size, first, last);
    // No "$FILE" item is left naming an object that is gone; the write's
    // failure stays the one reported.
    if (status) (void)plat::ItemDeleteByBlock(item->Handle, file_item);  // the write's failure is the answer
  }
  if (status) (void)plat::ObjectFree(item->DatabaseHandle, object_id);  // the first failure is reported
  if (!status && attachment_name) *attachment_name = name;
  return status;
}
