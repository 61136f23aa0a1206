// File attachments: a "$FILE" item whose value is the type word TYPE_OBJECT,
// a FILEOBJECT and the file name; the content is a database object.
#pragma once
#include "platform/types.h"

namespace plat {

// The name of the items that hold a note's file attachments.
inline constexpr char kFileItemName[] = "$FILE";
inline constexpr uint16_t kFileItemNameLength = sizeof kFileItemName - 1;

#pragma pack(push, 1)
struct OBJECT_DESCRIPTOR {
  uint16_t ObjectType;  // OBJECT_FILE
  uint32_t RRV;         // object ID within the database
};
// File-object descriptor (structure type 58); the file name follows it.
struct FILEOBJECT {
  OBJECT_DESCRIPTOR Header;
  uint16_t FileNameLength;  // offset 6
  uint16_t HostType;
  uint16_t CompressionType;  // 0 = none
  uint16_t FileAttributes;
  uint16_t Flags;
  uint32_t FileSize;
  TIMEDATE FileCreated;
  TIMEDATE FileModified;
};
#pragma pack(pop)
static_assert(sizeof(FILEOBJECT) == 36);
enum : uint16_t { OBJECT_FILE = 0 };

struct AttachmentInfo {
  BLOCKID item;
  char name[256];
  uint32_t size;
  TIMEDATE created;
  TIMEDATE modified;
  uint16_t compression;
  uint16_t flags;
};

// Attaches the file at `path` as "$FILE" under `name` (nullptr: the file's own
// name). The content is kept with the note and stored by NoteUpdate.
[[nodiscard]] STATUS AttachFile(NOTEHANDLE note, const char* path, const char* name, uint16_t flags,
                  BLOCKID* item_out = nullptr);
// Attaches bytes held in memory.
[[nodiscard]] STATUS AttachBytes(NOTEHANDLE note, const void* data, uint32_t size, const char* name,
                   uint16_t flags, BLOCKID* item_out = nullptr);
// Finds an attachment by name (case-insensitive).
[[nodiscard]] STATUS AttachmentFind(NOTEHANDLE note, const char* name, AttachmentInfo* info);
[[nodiscard]] STATUS AttachmentInfoOf(NOTEHANDLE note, BLOCKID item, AttachmentInfo* info);
using AttachmentListCallback = STATUS (*)(void* ctx, const AttachmentInfo& info);
[[nodiscard]] STATUS AttachmentList(NOTEHANDLE note, AttachmentListCallback cb, void* ctx);

// Extracts to a file, or in pieces to a callback (a nonzero return stops and
// is returned).
[[nodiscard]] STATUS AttachmentExtractToFile(NOTEHANDLE note, BLOCKID item, const char* path);
using ExtractCallback = STATUS (*)(void* ctx, const void* data, uint32_t len);
[[nodiscard]] STATUS AttachmentExtract(NOTEHANDLE note, BLOCKID item, ExtractCallback cb, void* ctx);
[[nodiscard]] STATUS AttachmentDelete(NOTEHANDLE note, BLOCKID item);

}  // namespace plat
