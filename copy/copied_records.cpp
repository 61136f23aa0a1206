// Links rebuilt with their own entries, and OLE objects and attached files
// carried from the source note into the target note: one code for the
// record copier of a running action and for the copy of a whole item.
#include "copy/copied_records.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "copy/attachments.h"
#include "platform/attach.h"
#include "platform/files.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/odsconv.h"
#include "platform/ole.h"
#include "platform/status.h"
#include "richtext/model/action_context.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Structure types of the fixed parts.
constexpr uint16_t kStructNumberedLink = 72;
// These numbers go to plat::OdsLength, which gives the length of the fixed part; the variable data
// of a record starts right behind it.
constexpr uint16_t kStructInlineLink = 97;
constexpr uint16_t kStructOleObject = 218;
constexpr uint16_t kStructHotspot = 230;

// Element records that may hold a link.
constexpr uint32_t kElementFlags = 4;
constexpr uint32_t kElementLinkKind = 8;
constexpr uint32_t kElementTrailing = 12;
constexpr uint32_t kElementPart1 = 14;
constexpr uint32_t kElementPart2 = 16;
// An element is laid out as 26 fixed bytes, the two variable parts, the link (a 2-byte number or
// the whole entry), then the trailing bytes.
constexpr uint32_t kElementFixed = 26;
// A bit of the flags dword: set when the entry itself stands in the record, clear when only its
// number does.
constexpr uint32_t kElementHoldsLink = 0x2;
constexpr uint16_t kLinkByNumber = 2;

constexpr uint32_t kNumberedLinkIndex = 4;
constexpr uint32_t kOleNameLength = 12;
constexpr uint16_t kFileHotspot = 4;
constexpr uint16_t kFileHotspotV4 = 10;

bool IsLinkElement(uint16_t signature) {
  return signature == kSigResource || signature == kSigResourceFF71 || signature == kSigResourceFF78 ||
         signature == kSigResourceFF5A;
}

struct ElementParts {
  uint32_t parts;     // both variable parts
  uint32_t trailing;
};
// Checks that an element whose link is a number fits its record. With parts of 10 and 4 bytes and
// 6 trailing bytes it needs 26 + 14 + 2 + 6 = 48; a length of 47 fails. Readers of the number rely
// on this check for their bounds.
bool ReadElementParts(const uint8_t* record, uint32_t length, ElementParts* p) {
  if (length < kElementFixed) return false;
  p->parts = uint32_t(ReadWord(record + kElementPart1)) + ReadWord(record + kElementPart2);
  p->trailing = ReadWord(record + kElementTrailing);
  return uint64_t(kElementFixed) + p->parts + 2 + p->trailing <= length;
}

// Pads with one zero byte when the size is odd. The length field inside the record was set by the
// caller before this and keeps the unpadded count: a record of 51 bytes says 51 but is handed on
// as 52.
[[nodiscard]] plat::STATUS WriteEven(std::vector<uint8_t>& bytes, uint16_t signature, cdwriter_info* writer) {
  const uint32_t length = uint32_t(bytes.size());
  if (length & 1) bytes.push_back(0);
  return AppendCDRecord(bytes.data(), signature, uint32_t(bytes.size()), writer);
}

// Replaces the fixed part and keeps all that follows it. If the old fixed part is 6 bytes and the
// new one 44, a record of 20 bytes becomes one of 58, with its last 14 bytes unchanged.
[[nodiscard]] plat::STATUS WriteInlineLink(const uint8_t* record, uint32_t length, const uint8_t* entry, cdwriter_info* writer) {
  const uint32_t old_fixed = plat::OdsLength(kStructNumberedLink);
  const uint32_t new_fixed = plat::OdsLength(kStructInlineLink);
  // The second test makes sure the new fixed part is exactly the 4-byte header and the entry, as
  // the copies below assume.
  if (length < old_fixed || new_fixed != 4 + kLinksEntrySize) return kStatusBadStructure;
  const uint32_t new_length = length - old_fixed + new_fixed;
  // The length field is one word, so a larger value would be cut off when stored.
  if (new_length > 0xFFFF) return kStatusBadStructure;
  std::vector<uint8_t> bytes(new_length);
  WriteWord(bytes.data(), kSigDocLinkInline);
  WriteWord(bytes.data() + kRecordLengthField, uint16_t(new_length));
  std::memcpy(bytes.data() + 4, entry, kLinksEntrySize);
  std::memcpy(bytes.data() + new_fixed, record + old_fixed, length - old_fixed);
  return WriteEven(bytes, kSigDocLinkInline, writer);
}

// Puts the entry where the 2-byte number stood. With 14 bytes of parts and 6 trailing, the head is
// 40 bytes and the record grows from 48 to 40 + 40 + 6 = 86. Bytes beyond the trailing part, such
// as padding, are not taken over.
[[nodiscard]] plat::STATUS WriteElementWithEntry(const uint8_t* record, uint16_t signature, uint32_t length, const uint8_t* entry,
                                   cdwriter_info* writer) {
  ElementParts p{};
  if (!ReadElementParts(record, length, &p)) return kStatusBadStructure;
  const uint32_t head = kElementFixed + p.parts;
  const uint32_t new_length = head + kLinksEntrySize + p.trailing;
  if (new_length > 0xFFFF) return kStatusBadStructure;
  std::vector<uint8_t> bytes(new_length);
  std::memcpy(bytes.data(), record, head);
  WriteWord(bytes.data() + kRecordLengthField, uint16_t(new_length));
  // Without this flag the result would still count as a link by number in IsNumberedLinkRecord,
  // and the first word of the entry would be read as an index.
  WriteDword(bytes.data() + kElementFlags, ReadDword(record + kElementFlags) | kElementHoldsLink);
  std::memcpy(bytes.data() + head, entry, kLinksEntrySize);
  // The 2 skips the link number, which the entry has replaced.
  std::memcpy(bytes.data() + head + kLinksEntrySize, record + head + 2, p.trailing);
  return WriteEven(bytes, signature, writer);
}

// A file of a unique name in the temporary folder; removed when it goes.
class TemporaryFile {
 public:
  // A constructor cannot return the failure, so users must check status() before they use path().
  TemporaryFile() { status_ = plat::CreateTemporaryFile("tarno_copy_", path_, sizeof path_); }
  // Nothing is removed when the creation failed, since the path then names no file of this object.
  ~TemporaryFile() {
    if (!status_) std::remove(path_);
  }
  // Not copyable: two objects with one path would each remove the file, the first while the other
  // still needs it.
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  [[nodiscard]] plat::STATUS status() const { return status_; }
  const char* path() const { return path_; }

 private:
  char path_[1024] = {};
  plat::STATUS status_ = 0;
};

// The description of the source's object of that name: the first
// "$OLEOBJINFO" item whose record names it (with case).
bool FindOleInfo(plat::NOTEHANDLE note, const std::string& name, plat::OleObjectInfo* info,
                 std::string* description) {
  const uint16_t item_length = uint16_t(std::strlen(plat::kOleInfoItem));
  plat::ItemRef ref{};
  plat::STATUS status = plat::ItemFind(note, plat::kOleInfoItem, item_length, &ref);
  // The search goes on from the item last found, so several items of the same name are tried in
  // turn. Items that cannot be locked, are of another type or are too short are passed over.
  for (; status == plat::NOERROR; status = plat::ItemFindNext(note, ref.item, plat::kOleInfoItem, item_length, &ref)) {
    const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
    if (!value) continue;
    bool found = false;
    const uint32_t fixed = plat::kOleInfoFixedLength;
    if (ref.type == plat::TYPE_COMPOSITE && ref.length >= 2 + fixed) {
      // A composite value starts with a 2-byte type word; the record begins behind it.
      const uint8_t* r = value + 2;
      const uint32_t available = ref.length - 2;
      const uint32_t name_length = ReadWord(r + 4);
      const uint32_t description_length = ReadWord(r + 6);
      // The fixed part, name and description must all lie within the value before either string is
      // read. The name must have the same length and the same bytes.
      if (ReadWord(r) == kSigOleObjectInfo && fixed + name_length + description_length <= available &&
          name_length == name.size() && std::memcmp(r + fixed, name.data(), name_length) == 0) {
        description->assign(reinterpret_cast<const char*>(r + fixed + name_length), description_length);
        std::memcpy(info->class_id, r + 12, sizeof info->class_id);
        info->format = ReadWord(r + 30);
        // Only these two flag bits are taken over to the new object.
        info->flags = ReadDword(r + 32) & (0x1 | 0x4);
        found = true;
      }
    }
    // All that is needed has been copied out by now, as the record pointer is no longer valid
    // after the unlock. The block is released on a match and on a mismatch alike.
    plat::UnlockBlock(ref.value);
    if (found) return true;
  }
  return false;
}

}  // namespace

// A numbered link is recognised by its signature alone, whatever its length; one cut short is
// found out later by NumberedLinkIndex or WriteInlineLink.
bool IsNumberedLinkRecord(const uint8_t* record, uint16_t signature, uint32_t length) {
  if (signature == kSigDocLinkIndexed) return true;
  if (!IsLinkElement(signature) || length < kElementFixed) return false;
  return ReadWord(record + kElementLinkKind) == kLinkByNumber &&
         !(ReadDword(record + kElementFlags) & kElementHoldsLink);
}

bool NumberedLinkIndex(const uint8_t* record, uint16_t signature, uint32_t length, uint16_t* index) {
  if (signature == kSigDocLinkIndexed) {
    if (length < kNumberedLinkIndex + 2) return false;
    *index = ReadWord(record + kNumberedLinkIndex);
    return true;
  }
  ElementParts p{};
  // The signature is not tested here: whatever is not a numbered link is read as an element. Ask
  // IsNumberedLinkRecord first, or unrelated bytes are taken for an index.
  if (!ReadElementParts(record, length, &p)) return false;
  *index = ReadWord(record + kElementFixed + p.parts);
  return true;
}

[[nodiscard]] plat::STATUS WriteRebuiltLink(const uint8_t* record, uint16_t signature, uint32_t length, const uint8_t* entry,
                              cdwriter_info* writer) {
  if (signature == kSigDocLinkIndexed) return WriteInlineLink(record, length, entry, writer);
  return WriteElementWithEntry(record, signature, length, entry, writer);
}

bool OleObjectName(const uint8_t* record, uint16_t signature, uint32_t length, std::string* name) {
  const uint32_t fixed = plat::OdsLength(kStructOleObject);
  if (signature != kSigOleObject || length < fixed) return false;
  const uint32_t name_length = ReadWord(record + kOleNameLength);
  // An empty name counts as none, and the name must end within the record.
  if (name_length == 0 || fixed + name_length > length) return false;
  name->assign(reinterpret_cast<const char*>(record + fixed), name_length);
  // A name with a zero byte inside would be cut short when passed on as a C string, so it is
  // refused. The output is already filled then; use it only when the result is true.
  return name->find('\0') == std::string::npos;
}

bool HotspotFileName(const uint8_t* record, uint16_t signature, uint32_t length, bool any_type,
                     std::string* name) {
  const uint32_t fixed = plat::OdsLength(kStructHotspot);
  // At least one byte must follow the fixed part, since the name needs its terminator.
  if ((signature != kSigHotspotBegin && signature != kSigHotspotBeginV4) || length <= fixed) return false;
  const uint16_t type = ReadWord(record + kHotspotKind);
  if (!any_type && type != kFileHotspot && type != kFileHotspotV4) return false;
  const char* text = reinterpret_cast<const char*>(record + fixed);
  // The search stops at the end of the record, so a name without a terminator is refused and
  // nothing beyond the record is read.
  const void* end = std::memchr(text, 0, length - fixed);
  if (!end) return false;
  name->assign(text, static_cast<const char*>(end) - text);
  return !name->empty();
}

// Scopes form a chain: the former innermost scope is remembered here and put back by the
// destructor.
CarryingScope::CarryingScope(rtaction_info* action) : action_(action), outer_(action->carrying) {
  action->carrying = this;
}

CarryingScope::~CarryingScope() {
  assert(action_->carrying == this && "scopes end innermost first");
  action_->carrying = outer_;
  if (!outer_) return;
  // Appended to what the outer scope already holds, so that a later Undo there also removes what
  // this copy carried. After an Undo of this scope the lists are empty and nothing is handed on.
  CarriedObjects& outer = outer_->carried_;
  outer.files.insert(outer.files.end(), carried_.files.begin(), carried_.files.end());
  outer.file_names.insert(outer.file_names.end(), carried_.file_names.begin(), carried_.file_names.end());
  outer.objects.insert(outer.objects.end(), carried_.objects.begin(), carried_.objects.end());
}

CarriedObjects* CarryingScope::Current(const rtaction_info* action) {
  return action->carrying ? &action->carrying->carried_ : nullptr;
}

void CarryingScope::Undo(plat::NOTEHANDLE target) {
  carried_.Undo(target);
  // Emptied so that the destructor does not hand removed objects to the outer scope, which could
  // then try to delete them again.
  carried_ = {};
}

// Files are deleted by the block ID they got when attached, objects by name. The lists themselves
// stay filled; the scope clears them.
void CarriedObjects::Undo(plat::NOTEHANDLE target) const {
  for (const plat::BLOCKID& file : files) (void)plat::AttachmentDelete(target, file);  // cleanup: the first failure is the answer
  for (const std::string& object : objects)
    (void)plat::OleObjectDelete(target, object.c_str());  // cleanup: the first failure is the answer
}

namespace {

// The target holds an object of the name whose storage is the source's: a
// copy made again into the same note, with nothing to carry.
bool HoldSameObject(plat::NOTEHANDLE source, plat::NOTEHANDLE target, const std::string& name) {
  plat::AttachmentInfo held;
  // A nonzero status means the target has no such attachment, so there is nothing to compare.
  if (plat::AttachmentFind(target, name.c_str(), &held)) return false;
  char* there = nullptr;
  char* here = nullptr;
  uint32_t there_size = 0, here_size = 0;
  // The order matters: both reads must succeed and the sizes agree before the bytes are compared.
  const bool same = ReadAttachmentToMemory(target, name.c_str(), &there, &there_size, 0) == 0 &&
                    ReadAttachmentToMemory(source, name.c_str(), &here, &here_size, 0) == 0 &&
                    there_size == here_size && std::memcmp(there, here, here_size) == 0;
  // Reached on every outcome of the comparison; a buffer that was never read is still null, which
  // free accepts.
  std::free(there);
  std::free(here);
  return same;
}

}  // namespace

bool CarriedObjects::CarriedFile(const std::string& name) const {
  for (const std::string& carried : file_names)
    if (AttachmentNameMatches(carried, name.data(), name.size())) return true;
  return false;
}

[[nodiscard]] plat::STATUS CarryOleObject(plat::NOTEHANDLE source, plat::NOTEHANDLE target, const std::string& name,
                            const char* item_name, CarriedObjects* carried) {
  plat::OleObjectInfo info;
  std::string description;
  const bool described = FindOleInfo(source, name, &info, &description);
  // Points into the local string, which must stay alive and unchanged until the object has been
  // created.
  info.description = description.c_str();
  // A source that knows nothing of the object, neither its description nor
  // its storage, has nothing to carry; a described object whose storage
  // cannot be extracted fails below.
  plat::AttachmentInfo stored;
  if (!described && plat::AttachmentFind(source, name.c_str(), &stored)) return 0;
  TemporaryFile storage;
  if (storage.status()) return LowStatus(storage.status());
  // The extraction comes before the look at the target, so a source object that cannot be
  // extracted is an error even when the target already holds one of that name.
  if (plat::STATUS status = plat::OleObjectExtractToFile(source, name.c_str(), storage.path()))
    return LowStatus(status);
  // An object of the name that holds other storage is not replaced: the
  // creation below fails.
  if (HoldSameObject(source, target, name)) return 0;
  const plat::STATUS status =
      plat::OleObjectCreateFromFile(target, storage.path(), name.c_str(), described ? &info : nullptr, item_name);
  if (status) return LowStatus(status);
  // Noted only after the creation succeeded, so Undo never deletes an object that was there
  // before. With a null list the object is carried but cannot be undone.
  if (carried) carried->objects.push_back(name);
  return 0;
}

[[nodiscard]] plat::STATUS CarryAttachedFile(plat::NOTEHANDLE source, plat::NOTEHANDLE target, const std::string& name,
                               CarriedObjects* carried) {
  plat::BLOCKID found{};
  bool have = false;
  const plat::STATUS scan = ScanAttachments(source, [&](const AttachmentEntry& entry) {
    if (!AttachmentNameMatches(entry.name, name.data(), name.size())) return false;
    found = entry.item;
    have = true;
    return true;
  });
  // Without a match, not found counts as success, while any other scan status is passed on. Once a
  // match is held, the scan's status no longer matters.
  if (!have) return scan == kStatusNotFound ? 0 : scan;
  // A copy within one note, or made again into a note that holds the file
  // already, finds it there: a second attachment of the name would be one
  // that no record can tell from the first.
  if (source == target || HoldSameObject(source, target, name)) return 0;
  TemporaryFile file;
  if (file.status()) return LowStatus(file.status());
  if (plat::STATUS status = plat::AttachmentExtractToFile(source, found, file.path())) return LowStatus(status);
  plat::BLOCKID attached{};
  // The file gets the name as the caller spells it, not as the source stores it: asked for
  // Plan.DOC, a source attachment plan.doc arrives as Plan.DOC.
  if (plat::STATUS status = plat::AttachFile(target, file.path(), name.c_str(), 0, &attached))
    return LowStatus(status);
  if (carried) {
    // Both lists grow together, so a file and its name share the same index.
    carried->files.push_back(attached);
    carried->file_names.push_back(name);
  }
  return 0;
}
