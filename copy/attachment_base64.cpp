// A file attachment of a note as base64: into a text buffer or a file, or
// appended to a named cache of the session. Stored-whole content is read
// from its database object in one piece; compressed content is encoded block
// by block as the extraction hands it over, and an attachment whose stored
// size is not below its file size is repaired through a temporary file.
#include <cstdlib>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "copy/attachment_base64.h"
#include "copy/attachments.h"
#include "format/statuses.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/object.h"
#include "platform/status.h"
#include "session/session.h"

namespace {

constexpr uint32_t kRepairBlockLines = 512;

// The "$FILE" entry of that name (equal length, any case): 0 with the
// entry, 1028 when the note has none, or the status of the item search.
plat::STATUS FindAttachment(plat::NOTEHANDLE note, const char* name, AttachmentEntry* found) {
  if (!name) return kStatusBadArgument;
  const size_t length = std::strlen(name);
  const plat::STATUS status = ScanAttachments(note, [&](const AttachmentEntry& entry) {
    if (!AttachmentNameMatches(entry.name, name, length)) return false;
    *found = entry;
    return true;
  });
  if (status == kStatusNotFound) return kStatusBadArgument;
  return status;
}

plat::DBHANDLE DatabaseOf(plat::NOTEHANDLE note) {
  plat::DBHANDLE db = 0;
  return plat::NoteGetHeader(note, plat::NOTE_DB, &db) == plat::NOERROR ? db : 0;
}

const char* Product(RAZAviZiredod* session) {
  return session && session->ProductName[0] ? session->ProductName : "Tarno";
}

// Uncompressed content: one object read, whole lines, then the rest.
plat::STATUS EncodeStoredWhole(RAZAviZiredod* session, plat::NOTEHANDLE note,
                               const AttachmentEntry& entry, b64stream_info* state) {
  plat::DHANDLE block = 0;
  const plat::STATUS status = plat::ObjectRead(DatabaseOf(note), entry.descriptor.Header.RRV, 0,
                                               plat::kObjectReadToEnd, &block);
  const auto* bytes = block ? static_cast<const uint8_t*>(plat::MemLock(block)) : nullptr;
  // An object shorter than the file size it states is a damaged attachment:
  // a read failure, not a short text answered as the whole file.
  const plat::STATUS failure = status                                     ? status
                               : !bytes                                   ? plat::STATUS{kStatusOutOfMemory}
                               : entry.descriptor.FileSize > plat::MemSize(block) ? plat::STATUS{plat::ERR_CORRUPT_VALUE}
                                                                          : plat::STATUS{0};
  if (failure) {
    plat::ORIGINATORID oid{};
    (void)plat::NoteGetHeader(note, plat::NOTE_OID, &oid);  // for the log line only: a note without one logs the zero ID
    uint32_t unid[4];
    std::memcpy(unid, &oid, sizeof unid);
    LogText(failure, "%s: Error reading attached file %s in %08X%08X%08X%08X", Product(session),
            entry.name.c_str(), unid[1], unid[0], unid[3], unid[2]);
    if (bytes) plat::MemUnlock(block);
    if (block) plat::MemFree(block);
    return failure;
  }
  const uint32_t size = entry.descriptor.FileSize;
  const uint32_t line_bytes = state->mode == 2 ? 51 : 57;
  const uint32_t whole = size / line_bytes * line_bytes;
  (void)EncodeBase64Lines(bytes, whole, state);
  (void)EncodeBase64Final(bytes + whole, size - whole, state);
  plat::MemUnlock(block);
  plat::MemFree(block);
  return 0;
}

// A compressed attachment whose stored size is not below its file size:
// extracted to a temporary file and encoded from there in blocks of 512
// lines. False when the repair cannot start (the caller extracts instead).
bool EncodeThroughTemporaryFile(RAZAviZiredod* session, plat::NOTEHANDLE note,
                                const AttachmentEntry& entry, b64stream_info* state,
                                plat::STATUS* status) {
  const uint32_t line_bytes = state->mode == 2 ? 51 : 57;
  const uint32_t block_size = kRepairBlockLines * line_bytes;
  auto* buffer = static_cast<uint8_t*>(std::malloc(block_size + 1));
  if (!buffer) return false;
  LogText(0, "%s: Defect detected! Attachment with incorrect compression size.", Product(session));
  char path[1024];
  std::FILE* file = nullptr;
  if (plat::CreateTemporaryFile("BX", path, sizeof path) == plat::NOERROR) {
    if (plat::AttachmentExtractToFile(note, entry.item, path) == plat::NOERROR)
      file = std::fopen(path, "rb");
    if (!file) std::remove(path);
  }
  if (!file) {
    std::free(buffer);
    return false;
  }
  size_t got = block_size;
  while (got == block_size) {
    got = std::fread(buffer, 1, block_size, file);
    if (got) (void)EncodeBase64Stream(state, buffer, static_cast<uint32_t>(got));
  }
  if (got % line_bytes)
    LogText(0, "%s: Defect corrected! Attachment compression size fixed.", Product(session));
  std::fclose(file);
  std::remove(path);
  std::free(buffer);
  FinishBase64Stream(state);
  *status = 0;
  return true;
}

plat::STATUS EncodeByExtraction(plat::NOTEHANDLE note, const AttachmentEntry& entry,
                                b64stream_info* state) {
  const plat::STATUS status = plat::AttachmentExtract(note, entry.item, EncodeBase64Stream, state);
  if (status) return status;
  FinishBase64Stream(state);
  return 0;
}

bool StoredSmallerThanFile(plat::NOTEHANDLE note, const AttachmentEntry& entry) {
  uint32_t stored = 0;
  if (plat::ObjectGetSize(DatabaseOf(note), entry.descriptor.Header.RRV, plat::OBJECT_FILE, &stored,
                          nullptr, nullptr))
    return true;  // no size to doubt: the ordinary extraction
  return stored < entry.descriptor.FileSize;
}

}  // namespace

[[nodiscard]] plat::STATUS EncodeAttachmentBase64(RAZAviZiredod* session, plat::NOTEHANDLE note, char* destination,
                                                  const char* attachment_name, std::FILE* file, uint16_t line_mode,
                                                  uint32_t* written) {
  *written = 0;
  b64stream_info state;
  StartBase64Stream(&state, session, nullptr, destination, file, line_mode);
  AttachmentEntry entry;
  if (const plat::STATUS status = FindAttachment(note, attachment_name, &entry)) return status;
  if (entry.descriptor.FileSize == 0) return 0;
  plat::STATUS status = 0;
  if (entry.descriptor.CompressionType == 0) {
    status = EncodeStoredWhole(session, note, entry, &state);
  } else if (StoredSmallerThanFile(note, entry) || !EncodeThroughTemporaryFile(session, note, entry, &state, &status)) {
    status = EncodeByExtraction(note, entry, &state);
  }
  if (status == 0) *written = state.count;
  return status;
}

uint32_t WriteAttachmentBase64(RAZAviZiredod* session, plat::NOTEHANDLE note, char* destination,
                               const char* attachment_name, const char* /*key*/, std::FILE* file,
                               uint16_t line_mode) {
  uint32_t written = 0;
  const plat::STATUS status =
      EncodeAttachmentBase64(session, note, destination, attachment_name, file, line_mode, &written);
  return status ? status : written;
}

uint32_t StreamAttachmentBase64(RAZAviZiredod* session, plat::NOTEHANDLE note,
                                const char* cache_name, const char* attachment_name,
                                const char* /*key*/, uint16_t line_mode) {
  b64stream_info state;
  StartBase64Stream(&state, session, cache_name, nullptr, nullptr, line_mode);
  AttachmentEntry entry;
  if (const plat::STATUS status = FindAttachment(note, attachment_name, &entry)) return status;
  const plat::STATUS status = EncodeByExtraction(note, entry, &state);
  return status ? status : state.count;
}
