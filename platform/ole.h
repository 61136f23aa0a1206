// OLE objects of a note, kept as blobs: the storage file's bytes are a
// "$FILE" attachment under the object's name, and an "$OLEOBJINFO" item
// (composite, one 0xFFC1 record) describes it:
//   0 signature 0xFFC1, 2 length (16-bit), 4 name length, 6 description
//   length, 8 item name length, 10 reserved, 12 class ID (16 bytes),
//   28 reserved, 30 format (16-bit), 32 flags (32-bit); from 36 the name,
//   the description and the item name; a zero byte pads an odd length.
#pragma once
#include "format/record_signatures.h"
#include "platform/types.h"

namespace plat {

struct OleObjectInfo {
  const char* description = nullptr;  // may be null
  uint8_t class_id[16] = {};
  uint16_t format = 0;
  uint32_t flags = 0;  // 0x1 and 0x4 are kept as given
};

inline constexpr char kOleInfoItem[] = "$OLEOBJINFO";
inline constexpr uint16_t kOleInfoFixedLength = 36;  // the name starts here

// Embeds the storage file at `storage_path` as the object `name` (at most
// 255 bytes); `info` null gives an information record without description,
// class ID or format. `item_name` names the rich text item that shows it.
// ERR_IO when the file cannot be read, ERR_EXISTS when the note has an
// attachment of that name.
[[nodiscard]] STATUS OleObjectCreateFromFile(NOTEHANDLE note, const char* storage_path, const char* name,
                               const OleObjectInfo* info, const char* item_name);
// Writes the object's storage to a file (replacing it). ERR_ATTACHMENT when
// the note has no object of that name.
[[nodiscard]] STATUS OleObjectExtractToFile(NOTEHANDLE note, const char* name, const char* storage_path);
// Removes the object's attachment and its information items.
[[nodiscard]] STATUS OleObjectDelete(NOTEHANDLE note, const char* name);

}  // namespace plat
