// Attachments of a note looked up by name: existence, compression, sizes
// and time stamps.
#include <algorithm>
#include <cstring>

#include "copy/attachment_names.h"
#include "copy/attachments.h"
#include "copy/copy_services.h"
#include "platform/object.h"
#include "session/session.h"

namespace {

// Answers questions about one attachment of a note by walking its "$FILE" items with
// ScanAttachments and comparing names without regard to ASCII case. FindEntry stops at the first
// match and copies the entry out, so its callers read the descriptor after the walk is over.
// GetAttachmentInfo instead visits the items to the end, so a later match overwrites an earlier
// one.
constexpr size_t kNameBufferSize = 256;
constexpr uint16_t kUtf8Charset = 171;

// The first attachment of that name: 0 and the entry, or the scan's status.
[[nodiscard]] plat::STATUS FindEntry(plat::NOTEHANDLE note, const char* name, size_t length, AttachmentEntry* found) {
  return ScanAttachments(note, [&](const AttachmentEntry& entry) {
    if (!AttachmentNameMatches(entry.name, name, length)) return false;
    *found = entry;
    return true;
  });
}

}  // namespace

[[nodiscard]] plat::STATUS FindAttachmentByName(plat::NOTEHANDLE note, const char* name, int32_t length, char* stored_name) {
  if (!name || !*name) return kStatusBadInput;
  size_t wanted = std::strlen(name);
  // A length of zero or less means the whole name, and a positive one can only shorten it:
  // "report.txt" with 6 looks for an attachment stored as exactly "report", not for one beginning
  // so.
  if (length > 0 && static_cast<size_t>(length) < wanted) wanted = static_cast<size_t>(length);
  AttachmentEntry entry{};
  plat::STATUS status = FindEntry(note, name, wanted, &entry);
  if (status != 0) return status;
  // Hands back the stored spelling, whose case may differ from the name asked for; the buffer must
  // hold 256 bytes.
  if (stored_name) CopyNameInto(entry.name, stored_name, kNameBufferSize);
  return 0;
}

int AttachmentExists(plat::NOTEHANDLE note, char* name, int take_first, int from_utf8) {
  if (!name) return 0;
  AttachmentEntry entry{};
  if (!*name) {
    if (!take_first) return 0;
    plat::STATUS status = ScanAttachments(note, [&](const AttachmentEntry& first) {
      entry = first;
      return true;
    });
    if (status != 0) return 0;
    CopyNameInto(entry.name, name, kNameBufferSize);
    return 1;
  }
  std::string wanted = name;
  if (from_utf8) {
    char converted[kNameBufferSize + 1] = {};
    // The cap keeps the 16-bit cast from wrapping: 65,537 bytes would otherwise become 1.
    const auto length = static_cast<uint16_t>(std::min<size_t>(std::strlen(name), 0xFFFE));
    uint16_t n = TranslateToLMBCS(nullptr, name, length, converted, sizeof converted, kUtf8Charset);
    // An empty result, or one of 256 bytes or more, is dropped and the name is looked up
    // unconverted.
    if (n > 0 && n < kNameBufferSize) wanted.assign(converted, n);
  }
  return FindEntry(note, wanted.c_str(), wanted.size(), &entry) == 0 ? 1 : 0;
}

[[nodiscard]] plat::STATUS GetAttachmentCompression(plat::DBHANDLE, plat::NOTEHANDLE note, const char* name,
                                      uint16_t* compression) {
  // Succeeds without a look-up, so 0 here does not show that the attachment exists.
  if (!compression) return 0;
  if (!name) return kStatusNotFound;
  AttachmentEntry entry{};
  plat::STATUS status = FindEntry(note, name, std::strlen(name), &entry);
  if (status == 0) *compression = entry.descriptor.CompressionType;
  return status;
}

[[nodiscard]] plat::STATUS GetAttachmentSize(plat::DBHANDLE db, plat::NOTEHANDLE note, const char* name, uint32_t* size,
                               int stored_size) {
  if (!size) return 0;
  if (!name) return kStatusNotFound;
  AttachmentEntry entry{};
  plat::STATUS status = FindEntry(note, name, std::strlen(name), &entry);
  if (status != 0) return status;
  if (!stored_size) {
    *size = entry.descriptor.FileSize;
    return 0;
  }
  // Only this branch uses the database handle; the descriptor's RRV names the object to measure.
  return LowStatus(plat::ObjectGetSize(db, entry.descriptor.Header.RRV, entry.descriptor.Header.ObjectType,
                                       size, nullptr, nullptr));
}

[[nodiscard]] plat::STATUS GetAttachmentInfo(plat::NOTEHANDLE note, const char* name, plat::TIMEDATE* created,
                               plat::TIMEDATE* modified, uint32_t* size) {
  if (!note || !name || (!created && !modified && !size)) return 0;
  const size_t length = std::strlen(name);
  return ScanAttachments(note, [&](const AttachmentEntry& entry) {
    if (AttachmentNameMatches(entry.name, name, length)) {
      if (created) *created = entry.descriptor.FileCreated;
      if (modified) *modified = entry.descriptor.FileModified;
      if (size) *size = entry.descriptor.FileSize;
    }
    // Never stops the walk, so a match also ends in 546; without one the outputs keep the caller's
    // values.
    return false;
  });
}
