// OLE objects kept as attachments with an information item.
#include "platform/ole.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/attach.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"

namespace plat {
namespace {

constexpr size_t kFixedSize = kOleInfoFixedLength;
constexpr size_t kMaxName = 255;

// Stores the low byte first and drops bits above 16: 0xFFC1 becomes the bytes C1 FF. The two bytes
// must already exist in the string.
void Put16(std::string* out, size_t at, size_t value) {
  (*out)[at] = static_cast<char>(value);
  (*out)[at + 1] = static_cast<char>(value >> 8);
}

std::string InfoRecord(std::string_view name, const OleObjectInfo* info, std::string_view item_name) {
  std::string_view description = info && info->description ? info->description : "";
  // Cutting both texts to 16383 bytes keeps the record length within its 16-bit field: with a name
  // of 255 bytes the largest is 36 + 255 + 16383 + 16383 = 33057.
  description = description.substr(0, 0xFFFF / 4);
  item_name = item_name.substr(0, 0xFFFF / 4);
  // Starting from zeros leaves the reserved fields 0, and also the class ID, format and flags when
  // `info` is null.
  std::string record(kFixedSize, '\0');
  Put16(&record, 0, kSigOleObjectInfo);
  Put16(&record, 4, name.size());
  Put16(&record, 6, description.size());
  Put16(&record, 8, item_name.size());
  if (info) {
    std::memcpy(&record[12], info->class_id, 16);
    Put16(&record, 30, info->format);
    std::memcpy(&record[32], &info->flags, 4);
  }
  record.append(name).append(description).append(item_name);
  // The length is taken before padding, so it does not count the pad byte: a 3-byte name alone
  // gives length 39 in a 40-byte record.
  Put16(&record, 2, record.size());
  if (record.size() & 1) record.push_back('\0');
  return record;
}

// The name an information item describes ("" when it is not one).
std::string InfoName(const ItemRef& ref) {
  std::string name;
  const uint8_t* value = static_cast<const uint8_t*>(LockBlock(ref.value));
  // The value begins with a 2-byte type word, then the record. Checking for 38 bytes first also
  // keeps the unsigned subtraction below from wrapping.
  if (value && ref.type == TYPE_COMPOSITE && ref.length >= 2 + kFixedSize) {
    const uint8_t* record = value + 2;
    const size_t length = record[4] | record[5] << 8;
    if ((record[0] | record[1] << 8) == kSigOleObjectInfo && length <= ref.length - 2 - kFixedSize)
      name.assign(reinterpret_cast<const char*>(record + kFixedSize), length);
  }
  UnlockBlock(ref.value);
  return name;
}

// Removes each information item whose record carries the name, not just the first. Running out of
// items is the normal end and becomes NOERROR.
[[nodiscard]] STATUS DeleteInfoItems(NOTEHANDLE note, std::string_view name) {
  ItemRef ref;
  STATUS status = ItemFind(note, kOleInfoItem, sizeof kOleInfoItem - 1, &ref);
  while (status == NOERROR) {
    ItemRef next;
    // The next item is looked up before this one may be deleted, because the search continues from
    // `ref.item`. Its status is acted on only after the current item is handled.
    STATUS next_status = ItemFindNext(note, ref.item, kOleInfoItem, sizeof kOleInfoItem - 1, &next);
    if (InfoName(ref) == name) {
      status = ItemDeleteByBlock(note, ref.item);
      if (status != NOERROR) return status;
    }
    ref = next;
    status = next_status;
  }
  return status == ERR_ITEM_NOT_FOUND ? STATUS{NOERROR} : status;
}

}  // namespace

[[nodiscard]] STATUS OleObjectCreateFromFile(NOTEHANDLE note, const char* storage_path, const char* name,
                               const OleObjectInfo* info, const char* item_name) {
  if (storage_path == nullptr || name == nullptr || *name == '\0' || std::strlen(name) > kMaxName)
    return ERR_BAD_ARGUMENT;
  AttachmentInfo existing;
  STATUS status = AttachmentFind(note, name, &existing);
  if (status == NOERROR) return ERR_EXISTS;
  // ERR_ATTACHMENT is the wanted answer here, a free name; any other failure is passed on before
  // the note is changed.
  if (status != ERR_ATTACHMENT) return status;
  BLOCKID file_item;
  status = AttachFile(note, storage_path, name, 0, &file_item);
  if (status != NOERROR) return status;
  const std::string record = InfoRecord(name, info, item_name ? item_name : "");
  status = ItemAppend(note, ITEM_SUMMARY, kOleInfoItem, sizeof kOleInfoItem - 1, TYPE_COMPOSITE, record.data(),
                      static_cast<uint32_t>(record.size()));
  // cleanup after a failure: the first failure is what is answered
  if (status != NOERROR) (void)AttachmentDelete(note, file_item);  // nothing half made stays
  return status;
}

// The bytes come from the attachment alone; the information item is not consulted.
[[nodiscard]] STATUS OleObjectExtractToFile(NOTEHANDLE note, const char* name, const char* storage_path) {
  if (name == nullptr) return ERR_BAD_ARGUMENT;
  AttachmentInfo info;
  STATUS status = AttachmentFind(note, name, &info);
  return status == NOERROR ? AttachmentExtractToFile(note, info.item, storage_path) : status;
}

[[nodiscard]] STATUS OleObjectDelete(NOTEHANDLE note, const char* name) {
  if (name == nullptr) return ERR_BAD_ARGUMENT;
  AttachmentInfo info;
  STATUS status = AttachmentFind(note, name, &info);
  if (status != NOERROR) return status;
  // The attachment goes first: if that fails, the information items still describe it.
  status = AttachmentDelete(note, info.item);
  return status == NOERROR ? DeleteInfoItems(note, name) : status;
}

}  // namespace plat
