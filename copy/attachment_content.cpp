// Attachment content: reading it into memory, removing an attachment, and
// creating attachments from memory or from another note's attachment.
#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "copy/attachment_names.h"
#include "copy/attachments.h"
#include "copy/copy_services.h"
#include "platform/attach.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/object.h"
#include "platform/timedate.h"
#include "session/session.h"

namespace {

constexpr uint16_t kFileItemFlags = plat::ITEM_SIGN | plat::ITEM_SEAL | plat::ITEM_SUMMARY;
constexpr uint16_t kDocumentClass = 1;
constexpr uint32_t kCopyPieceSize = 0x4000;
constexpr size_t kNewNameMax = 2047;
constexpr size_t kShortNameLimit = 24;
constexpr size_t kNameBufferSize = 256;  // a caller's buffer for a stored name

// "Error reading attached file" in the log, with the note's universal ID.
void LogReadError(plat::STATUS status, const char* name, plat::NOTEHANDLE note) {
  plat::ORIGINATORID oid{};
  (void)plat::NoteGetHeader(note, plat::NOTE_OID, &oid);  // a note without one logs the zero ID
  char unid[40];
  std::snprintf(unid, sizeof unid, "%08" PRIX32 "%08" PRIX32 "%08" PRIX32 "%08" PRIX32, oid.File.Innards[1],
                oid.File.Innards[0], oid.Note.Innards[1], oid.Note.Innards[0]);
  const std::string text = std::string("Tarno LSX: Error reading attached file ") + (name ? name : "") + " in " + unid;
  plat::LogWrite(status, text.c_str());
}

[[nodiscard]] plat::STATUS FindEntry(plat::NOTEHANDLE note, const char* name, AttachmentEntry* found) {
  const size_t length = std::strlen(name);
  return ScanAttachments(note, [&](const AttachmentEntry& entry) {
    if (!AttachmentNameMatches(entry.name, name, length)) return false;
    *found = entry;
    return true;
  });
}

// The first attachment the test accepts; a scan that stops early finds
// among the entries it read.
bool FindFirst(plat::NOTEHANDLE note, const std::function<bool(const AttachmentEntry&)>& accepts,
               AttachmentEntry* found) {
  bool any = false;
  (void)ScanAttachments(note, [&](const AttachmentEntry& entry) {
    any = accepts(entry);
    if (any) *found = entry;
    return any;
  });
  return any;
}

// Appends the "$FILE" item of the descriptor and name.
[[nodiscard]] plat::STATUS AppendFileItem(plat::NOTEHANDLE note, const plat::FILEOBJECT& descriptor, const std::string& name) {
  std::string value(reinterpret_cast<const char*>(&descriptor), sizeof descriptor);
  value.append(name);
  return LowStatus(plat::ItemAppend(note, kFileItemFlags, plat::kFileItemName, plat::kFileItemNameLength, plat::TYPE_OBJECT,
                                    value.data(), static_cast<uint32_t>(value.size())));
}

// Removing by a name with an extension: the stored name is at least as long,
// starts with the stem and ends with the extension (without regard to case).
bool StemAndExtensionMatch(const std::string& stored, const std::string& wanted) {
  if (stored.size() < wanted.size()) return false;
  const size_t dot = wanted.rfind('.');
  const std::string stem = wanted.substr(0, dot);
  const std::string extension = wanted.substr(dot + 1);
  return EqualNoCase(stored.data(), stem.data(), stem.size()) &&
         EndsWithNoCase(stored.data(), stored.size(), extension.c_str());
}

// The name tried for number n: "stem_n.ext", or "attn.ext" for a long name.
std::string NumberedName(const std::string& name, int n) {
  const size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  const std::string stem = name.substr(0, name.size() - extension.size());
  std::string numbered = name.size() < kShortNameLimit ? stem + "_" + std::to_string(n) + extension
                                                       : "att" + std::to_string(n) + extension;
  return NameCut(numbered, kNewNameMax);
}

std::string LowerAscii(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

// A name the target does not have yet. The numbers go on past 999 until one
// is free, so a copy never takes a name the target already holds; a scan
// that fails before the names ran out chooses none and answers its status.
[[nodiscard]] plat::STATUS FreeName(plat::NOTEHANDLE target, const std::string& name, std::string* chosen) {
  std::unordered_set<std::string> taken;
  const plat::STATUS status = ScanResult(ScanAttachments(target, [&](const AttachmentEntry& entry) {
    taken.insert(LowerAscii(entry.name));
    return false;
  }));
  if (status) return status;
  *chosen = NameCut(name, kNewNameMax);
  for (int n = 2; taken.count(LowerAscii(*chosen)); ++n) *chosen = NumberedName(name, n);
  return 0;
}

// Copies the stored bytes between objects in pieces.
[[nodiscard]] plat::STATUS CopyObjectBytes(plat::DBHANDLE db, uint32_t from, uint32_t to, uint32_t stored_size) {
  for (uint32_t offset = 0; offset < stored_size;) {
    const uint32_t piece = std::min(kCopyPieceSize, stored_size - offset);
    plat::DHANDLE block = 0;
    plat::STATUS status = plat::ObjectRead(db, from, offset, piece, &block);
    if (status != 0) return status;
    status = plat::ObjectWrite(db, to, offset, plat::MemLock(block), piece);
    plat::MemUnlock(block);
    plat::MemFree(block);
    if (status != 0) return status;
    offset += piece;
  }
  return 0;
}

// The size the content is handed out with: the file size, bounded by what
// the object holds. Content is never decompressed, so a compressed
// attachment's bytes past its object would only be filler, and a file size
// beyond the object (a damaged descriptor, up to 4 GB) must not size the
// block.
uint32_t ContentSize(const AttachmentEntry& entry, size_t held) {
  const uint32_t file_size = entry.descriptor.FileSize;
  return file_size <= held ? file_size : static_cast<uint32_t>(held);
}

}  // namespace

[[nodiscard]] plat::STATUS ReadAttachmentToMemory(plat::NOTEHANDLE note, const char* name, char** buffer, uint32_t* size,
                                    int remove) {
  if (buffer) *buffer = nullptr;
  if (!name || !buffer) return kStatusBadInput;
  AttachmentEntry entry{};
  plat::STATUS status = FindEntry(note, name, &entry);
  if (status != 0) return status;
  plat::DBHANDLE db = 0;
  (void)plat::NoteGetHeader(note, plat::NOTE_DB, &db);  // without it the read below fails and is answered
  plat::DHANDLE object = 0;
  status = plat::ObjectRead(db, entry.descriptor.Header.RRV, 0, plat::kObjectReadToEnd, &object);
  if (status != 0) {
    LogReadError(status, name, note);
    return LowStatus(status);
  }
  const size_t held = plat::MemSize(object);
  const uint32_t content_size = ContentSize(entry, held);
  if (size) *size = content_size;
  char* block = static_cast<char*>(std::calloc(static_cast<size_t>(content_size) + 1, 1));
  if (!block) {
    plat::MemFree(object);
    return kStatusOutOfMemory;
  }
  std::memcpy(block, plat::MemLock(object), content_size);
  plat::MemUnlock(object);
  plat::MemFree(object);
  if (remove) {
    if (const plat::STATUS status = plat::ItemDeleteByBlock(note, entry.item)) {
      std::free(block);
      return status;
    }
  }
  *buffer = block;
  return 0;
}

int RemoveAttachmentByName(plat::NOTEHANDLE note, char* name, int take_first) {
  if (!name) return 0;
  const std::string wanted = name;
  AttachmentEntry found{};
  bool any = false;
  if (wanted.empty()) {
    any = take_first != 0 && FindFirst(note, [](const AttachmentEntry&) { return true; }, &found);
  } else {
    // The attachment of that very name comes first: a numbered or longer
    // name of the same stem and extension is taken only when it is absent.
    any = FindEntry(note, wanted.c_str(), &found) == 0;
    if (!any && wanted.find('.') != std::string::npos)
      any = FindFirst(note, [&](const AttachmentEntry& entry) { return StemAndExtensionMatch(entry.name, wanted); },
                      &found);
  }
  if (!any || plat::AttachmentDelete(note, found.item) != 0) return 0;
  if (wanted.empty()) CopyNameInto(found.name, name, kNameBufferSize);
  return 1;
}

[[nodiscard]] plat::STATUS AttachBufferAsFile(plat::DBHANDLE db, plat::NOTEHANDLE note, const char* file_name, const void* data,
                                uint32_t length) {
  if (!file_name || !*file_name || (!data && length)) return kStatusBadInput;
  const size_t name_length = std::strlen(file_name);
  if (name_length > 0xFFFF) return kStatusBadInput;
  uint32_t object_id = 0;
  plat::STATUS status = plat::ObjectAllocate(db, length, kDocumentClass, 0, &object_id);
  if (status != 0) return LowStatus(status);
  plat::FILEOBJECT descriptor{};
  descriptor.Header.ObjectType = plat::OBJECT_FILE;
  descriptor.Header.RRV = object_id;
  descriptor.FileNameLength = static_cast<uint16_t>(name_length);
  descriptor.FileSize = length;
  plat::TimeNow(&descriptor.FileCreated);
  descriptor.FileModified = descriptor.FileCreated;
  status = AppendFileItem(note, descriptor, file_name);
  if (status != 0) {
    (void)plat::ObjectFree(db, object_id);  // the first failure is the answer
    return status;
  }
  if (length == 0) return 0;
  return LowStatus(plat::ObjectWrite(db, object_id, 0, data, length));
}

[[nodiscard]] plat::STATUS CopyAttachmentToNote(plat::DBHANDLE db, plat::NOTEHANDLE source, plat::NOTEHANDLE target,
                                  const char* name, char* new_name) {
  AttachmentEntry entry{};
  if (!name || FindEntry(source, name, &entry) != 0) return kStatusBadArgument;
  std::string chosen;
  if (plat::STATUS status = FreeName(target, entry.name, &chosen)) return status;
  if (new_name) std::snprintf(new_name, kNewNameMax + 1, "%s", chosen.c_str());
  uint32_t stored_size = 0;
  plat::STATUS status = plat::ObjectGetSize(db, entry.descriptor.Header.RRV, entry.descriptor.Header.ObjectType,
                                            &stored_size, nullptr, nullptr);
  if (status != 0) return LowStatus(status);
  // Sized by what is copied into it: the stored bytes, which differ from the
  // file size when the attachment is compressed.
  uint32_t object_id = 0;
  status = plat::ObjectAllocate(db, stored_size, kDocumentClass, 0, &object_id);
  if (status != 0) return LowStatus(status);
  plat::FILEOBJECT descriptor = entry.descriptor;
  descriptor.Header.RRV = object_id;
  descriptor.FileNameLength = static_cast<uint16_t>(chosen.size());
  descriptor.FileCreated = plat::TIMEDATE{};
  descriptor.FileModified = plat::TIMEDATE{};
  // The content goes in before the target is stored, and a failed copy takes
  // its attachment away again, so the target never keeps a part-written file.
  status = CopyObjectBytes(db, entry.descriptor.Header.RRV, object_id, stored_size);
  if (status != 0) {
    LogReadError(status, entry.name.c_str(), source);
    (void)plat::ObjectFree(db, object_id);  // the first failure is the answer
    return LowStatus(status);
  }
  status = AppendFileItem(target, descriptor, chosen);
  if (status != 0) {
    (void)plat::ObjectFree(db, object_id);  // the first failure is the answer
    return status;
  }
  return LowStatus(plat::NoteUpdate(target, 1));
}
