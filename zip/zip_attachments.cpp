// Files attached to a note: one as a package entry, or one as the package.

#include <cstring>

#include "platform/attach.h"
#include "platform/status.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

struct Filling {
  uint8_t* bytes;
  uint32_t size;
  uint32_t filled;
};

[[nodiscard]] plat::STATUS TakePiece(void* context, const void* data, uint32_t length) {
  auto* filling = static_cast<Filling*>(context);
  if (length > filling->size - filling->filled) return plat::ERR_CORRUPT_VALUE;
  std::memcpy(filling->bytes + filling->filled, data, length);
  filling->filled += length;
  return 0;
}

void LogReadFailure(plat::STATUS status, plat::NOTEHANDLE note, const char* attachment) {
  char unid[kUNIDTextSize];
  LogText(status, "%s: Error reading attached file %s in %s", "Tarno LSX", attachment,
          FormatNoteUNID(note, unid));
}

// The note's attachment of that name (any case) read whole into a pool
// buffer (at least one byte) that the caller frees: 0, the status with which
// the search ended, or the logged status of the read.
[[nodiscard]] plat::STATUS ReadAttachment(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* attachment,
                            plat::AttachmentInfo* info, uint8_t** bytes) {
  plat::STATUS status = plat::AttachmentFind(note, attachment, info);
  if (status) return status;
  Filling filling{static_cast<uint8_t*>(TARNO_ALLOC(session, info->size ? info->size : 1, 0)),
                  info->size, 0};
  if (!filling.bytes) return kStatusOutOfMemory;
  status = plat::AttachmentExtract(note, info->item, TakePiece, &filling);
  if (!status && filling.filled != info->size) status = plat::ERR_CORRUPT_VALUE;
  if (status) {
    LogReadFailure(status, note, attachment);
    TARNO_FREE(session, filling.bytes);
    return status;
  }
  *bytes = filling.bytes;
  return 0;
}

// Packages kept compressed already are stored as they are.
bool AlreadyCompressed(const char* name) {
  for (const char* at = name; *at; ++at)
    if (StartsWithNoCase(at, nullptr, ".zip") || StartsWithNoCase(at, nullptr, ".gz")) return true;
  return false;
}

}  // namespace

int zipstorage::AddNoteAttachmentToZip(plat::NOTEHANDLE note, const char* attachment,
                                       const char* name, zipstorage* storage, int remove) {
  if (!attachment || !*attachment) return 0;
  if (!storage) return kStatusBadArgument;
  if (!name || !*name) name = attachment;
  plat::AttachmentInfo info{};
  uint8_t* bytes = nullptr;
  const plat::STATUS read = ReadAttachment(storage->owner, note, attachment, &info, &bytes);
  if (read) return read;
  const int status = storage->AddDataToZip(name, bytes, info.size, 1, 1, AlreadyCompressed(name));
  TARNO_FREE(storage->owner, bytes);
  if (status == 0 && remove) return plat::AttachmentDelete(note, info.item);
  return status;
}

plat::STATUS zipstorage::LoadNoteAttachment(plat::NOTEHANDLE note, const char* attachment) {
  if (!attachment || !*attachment) return kStatusBadInput;
  plat::AttachmentInfo info{};
  uint8_t* bytes = nullptr;
  const plat::STATUS status = ReadAttachment(owner, note, attachment, &info, &bytes);
  if (status) return status;
  if (buffer) TARNO_FREE(owner, buffer);
  buffer = bytes;
  cursor = bytes;
  length = info.size;
  capacity = info.size;
  created = info.created;
  modified = info.modified;
  return 0;
}
