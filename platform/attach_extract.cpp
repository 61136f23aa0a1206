// Reading an attachment's content: in pieces to a callback, or to a file.
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "platform/attach.h"
#include "platform/attach_internal.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/store_db.h"
#include "platform/store_objects.h"

namespace plat {
namespace {

using namespace store;

constexpr uint32_t kPieceSize = 64 * 1024;

[[nodiscard]] STATUS DeliverBytes(const std::vector<uint8_t>& bytes, ExtractCallback cb, void* ctx) {
  for (size_t offset = 0; offset < bytes.size(); offset += kPieceSize) {
    size_t n = std::min<size_t>(kPieceSize, bytes.size() - offset);
    STATUS status = cb(ctx, bytes.data() + offset, static_cast<uint32_t>(n));
    if (status != NOERROR) return status;
  }
  return NOERROR;
}

[[nodiscard]] STATUS WritePiece(void* ctx, const void* data, uint32_t len) {
  return std::fwrite(data, 1, len, static_cast<std::FILE*>(ctx)) == len ? NOERROR : ERR_IO;
}

}  // namespace

[[nodiscard]] STATUS AttachmentExtract(NOTEHANDLE note, BLOCKID item, ExtractCallback cb, void* ctx) {
  if (cb == nullptr) return ERR_BAD_ARGUMENT;
  Note* owner;
  AttachmentInfo info;
  uint32_t object_id;
  STATUS status = LocateAttachment(note, item, &owner, &info, &object_id);
  if (status != NOERROR) return status;
  auto pending = owner->pending_objects.find(object_id);
  if (pending != owner->pending_objects.end()) {
    ObjectBytes content = pending->second;  // kept alive while the callback runs
    if (content->size() != info.size) return ERR_CORRUPT_VALUE;
    return DeliverBytes(*content, cb, ctx);
  }
  // Stored with the note, or a database object the item names (stored_id 0:
  // the note was never stored).
  Database* db = GetDatabase(owner->db);
  if (db == nullptr) return ERR_INVALID_HANDLE;
  return StreamStoredObject(*db, owner->stored_id, object_id, info.size, kPieceSize, cb, ctx);
}

// Writes beside the target first, so a failure leaves an existing file as it was.
[[nodiscard]] STATUS AttachmentExtractToFile(NOTEHANDLE note, BLOCKID item, const char* path) {
  if (path == nullptr || *path == '\0') return ERR_BAD_ARGUMENT;
  return WriteThroughPartFile(path, ERR_IO, [&](const char* part) -> STATUS {
    std::FILE* out = std::fopen(part, "wb");
    if (out == nullptr) return ERR_IO;
    STATUS status = AttachmentExtract(note, item, WritePiece, out);
    if (std::fclose(out) != 0 && status == NOERROR) status = ERR_IO;
    return status;
  });
}

}  // namespace plat
