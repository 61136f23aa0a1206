// Attaching files to a note, and finding, listing and removing attachments.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/attach.h"
#include "platform/attach_internal.h"
#include "platform/item.h"
#include "platform/status.h"
#include "platform/store_db.h"
#include "platform/store_dbobjects.h"
#include "platform/store_random.h"
#include "platform/timedate.h"

namespace plat {
namespace store {
namespace {

// The largest attachment the store keeps (one SQLite value).
constexpr uint64_t kMaxAttachmentSize = 1000000000;
// One byte of the name field stays free for the terminating zero.
constexpr size_t kMaxAttachmentName = sizeof(AttachmentInfo::name) - 1;
constexpr uint16_t kFileItemFlags = ITEM_SIGN | ITEM_SEAL | ITEM_SUMMARY;

// Object IDs come from the database, so they are unique within it; a note
// whose database is closed numbers its own.
[[nodiscard]] STATUS NextObjectId(Note& note, uint32_t* object_id) {
  // For a closed database the highest ID among the note's items and its own counter is raised by
  // one: items with 3 and 7 and a counter at 5 give 8. Keeping the counter in the note means the
  // ID of a deleted item is not handed out again while the note stays in memory.
  if (Database* db = GetDatabase(note.db)) return AllocateObjectId(*db, object_id);
  for (const Item& item : note.items) {
    uint32_t id;
    if (ObjectIdOfItem(item, &id) && id > note.last_object_id) note.last_object_id = id;
  }
  *object_id = ++note.last_object_id;
  return NOERROR;
}

// Common end of AttachFile and AttachBytes. It stores a "$FILE" item holding the description and
// name, while the content itself waits in the note's pending objects under the same object ID.
[[nodiscard]] STATUS AddAttachment(NOTEHANDLE note, ObjectBytes content, std::string_view name, uint16_t flags,
                     const TIMEDATE& created, const TIMEDATE& modified, BLOCKID* item_out) {
  Note* n = GetNote(note);
  if (n == nullptr) return ERR_INVALID_HANDLE;
  if (name.empty() || name.size() > kMaxAttachmentName) return ERR_BAD_ARGUMENT;
  // The limit also keeps the size within the 32-bit FileSize field set below.
  if (content->size() > kMaxAttachmentSize) return ERR_NOT_SUPPORTED;
  uint32_t object_id = 0;
  STATUS status = NextObjectId(*n, &object_id);
  if (status != NOERROR) return status;
  FILEOBJECT object{};
  object.Header.ObjectType = OBJECT_FILE;
  object.Header.RRV = object_id;
  object.FileNameLength = static_cast<uint16_t>(name.size());
  object.Flags = flags;
  object.FileSize = static_cast<uint32_t>(content->size());
  object.FileCreated = created;
  object.FileModified = modified;
  // The item value is the FILEOBJECT followed directly by the name without a terminating zero;
  // FileNameLength tells where it ends. ParseFileObject reads the same layout.
  std::string value(reinterpret_cast<const char*>(&object), sizeof object);
  value.append(name);
  status = ItemAppend(note, kFileItemFlags, kFileItemName, kFileItemNameLength, TYPE_OBJECT,
                      value.data(), static_cast<uint32_t>(value.size()), item_out);
  // Content is registered only once the item exists, so a failed append leaves no pending object
  // without an item. The object ID stays used up.
  if (status != NOERROR) return status;
  // Must come before the move below, which leaves `content` empty.
  if (Database* db = GetDatabase(n->db)) RememberPendingObject(db->file_path, object_id, content);
  n->pending_objects[object_id] = std::move(content);
  return NOERROR;
}

// The name part of a path: after its last "/" or "\".
std::string_view BaseName(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Walks the "$FILE" items of a note in order; `visit` returns true to stop.
template <class Visit>
[[nodiscard]] STATUS ForEachAttachment(NOTEHANDLE note, Visit visit) {
  Note* n = GetNote(note);
  if (n == nullptr) return ERR_INVALID_HANDLE;
  // Serials are collected first and each item is looked up again before its visit, because a
  // visitor may run a caller's callback that changes the note. Iterating over n->items directly
  // could then use an invalid iterator or item.
  std::vector<uint16_t> serials;
  for (const Item& item : n->items)
    if (SameName(item.name, kFileItemName)) serials.push_back(item.serial);
  for (uint16_t serial : serials) {
    Note* current = GetNote(note);
    Item* item = current ? FindItem(*current, serial) : nullptr;
    AttachmentInfo info;
    uint32_t object_id;
    // Items that are gone by now, or whose value is not a readable file object, are skipped and do
    // not end the walk.
    if (item == nullptr || ParseFileObject(note, *item, &info, &object_id) != NOERROR) continue;
    STATUS status = NOERROR;
    if (visit(info, &status)) return status;
  }
  // Reaching the end without a stop is reported as ERR_ATTACHMENT: AttachmentFind passes it on as
  // "not found", and AttachmentList turns it into success.
  return ERR_ATTACHMENT;
}

}  // namespace

// Writes *info and *object_id only on success. Values that are no file object give ERR_ATTACHMENT,
// those too short for what they declare ERR_CORRUPT_VALUE.
[[nodiscard]] STATUS ParseFileObject(NOTEHANDLE note, const Item& item, AttachmentInfo* info, uint32_t* object_id) {
  if (item.type() != TYPE_OBJECT) return ERR_ATTACHMENT;
  // The object starts after the first two bytes of the stored value.
  const uint8_t* value = item.value.data() + 2;
  size_t len = item.value.size() - 2;
  if (len < sizeof(FILEOBJECT)) return ERR_CORRUPT_VALUE;
  FILEOBJECT object;
  // Copied out instead of cast, since the bytes in the value need not be aligned for a FILEOBJECT.
  std::memcpy(&object, value, sizeof object);
  if (object.Header.ObjectType != OBJECT_FILE) return ERR_ATTACHMENT;
  if (len - sizeof object < object.FileNameLength) return ERR_CORRUPT_VALUE;
  AttachmentInfo result{};
  result.item = BLOCKID{note, item.serial};
  // A longer stored name is cut to fit. The result was zeroed, so the copied name ends with a zero
  // in either case.
  size_t name_len = std::min<size_t>(object.FileNameLength, kMaxAttachmentName);
  std::memcpy(result.name, value + sizeof object, name_len);
  result.size = object.FileSize;
  result.created = object.FileCreated;
  result.modified = object.FileModified;
  result.compression = object.CompressionType;
  result.flags = object.Flags;
  *info = result;
  *object_id = object.Header.RRV;
  return NOERROR;
}

// Finds the item by its block and parses it. *owner is set as soon as the note is found, even when
// a later step fails.
[[nodiscard]] STATUS LocateAttachment(NOTEHANDLE note, BLOCKID item, Note** owner, AttachmentInfo* info,
                        uint32_t* object_id) {
  *owner = GetNote(note);
  if (*owner == nullptr) return ERR_INVALID_HANDLE;
  Item* found = FindItem(note, item);
  // An item ID that names another note is an invalid handle; one that names this note but matches
  // nothing is a missing item.
  if (found == nullptr) return item.pool == note ? ERR_ITEM_NOT_FOUND : ERR_INVALID_HANDLE;
  return ParseFileObject(note, *found, info, object_id);
}

}  // namespace store

using namespace store;

// Reads the whole file into memory before the note is changed, so a read error leaves the note as
// it was.
[[nodiscard]] STATUS AttachFile(NOTEHANDLE note, const char* path, const char* name, uint16_t flags,
                  BLOCKID* item_out) {
  if (GetNote(note) == nullptr) return ERR_INVALID_HANDLE;
  if (path == nullptr || *path == '\0') return ERR_BAD_ARGUMENT;
  struct stat file_stat;
  // Directories, devices and pipes are refused; reading a pipe could block, and its size would say
  // nothing about its content.
  if (stat(path, &file_stat) != 0 || !S_ISREG(file_stat.st_mode)) return ERR_IO;
  // Checked before reading, so an oversized file is not loaded first. AddAttachment checks the
  // bytes actually read again, as the file may have grown meanwhile.
  if (static_cast<uint64_t>(file_stat.st_size) > kMaxAttachmentSize) return ERR_NOT_SUPPORTED;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ERR_IO;
  auto content = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                         std::istreambuf_iterator<char>());
  if (in.bad()) return ERR_IO;
  // The file system keeps no creation time here: both times are the last change.
  TIMEDATE changed;
  // Dividing nanoseconds by 10000000 gives hundredths of a second: 123456789 becomes 12.
  TimeFromUnix(file_stat.st_mtim.tv_sec, static_cast<int>(file_stat.st_mtim.tv_nsec / 10000000), 0,
               false, &changed);
  // Without a name the last part of the path is used. An empty result, as for a given name of "",
  // is refused by AddAttachment.
  std::string_view attachment_name = name ? std::string_view(name) : BaseName(path);
  return AddAttachment(note, std::move(content), attachment_name, flags, changed, changed, item_out);
}

[[nodiscard]] STATUS AttachBytes(NOTEHANDLE note, const void* data, uint32_t size, const char* name,
                   uint16_t flags, BLOCKID* item_out) {
  // Null data is accepted together with size 0 and makes an empty attachment.
  if (name == nullptr || (data == nullptr && size != 0)) return ERR_BAD_ARGUMENT;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // The bytes are copied, so the caller may release its buffer after the call.
  auto content = std::make_shared<std::vector<uint8_t>>(bytes, bytes + size);
  TIMEDATE now;
  TimeNow(&now);
  return AddAttachment(note, std::move(content), name, flags, now, now, item_out);
}

// The first match in item order wins, and *info is written only then.
[[nodiscard]] STATUS AttachmentFind(NOTEHANDLE note, const char* name, AttachmentInfo* info) {
  if (name == nullptr || info == nullptr) return ERR_BAD_ARGUMENT;
  return ForEachAttachment(note, [&](const AttachmentInfo& found, STATUS*) {
    if (!SameName(found.name, name)) return false;
    *info = found;
    return true;
  });
}

// LocateAttachment also reports the owner and the object ID, which are dropped here.
[[nodiscard]] STATUS AttachmentInfoOf(NOTEHANDLE note, BLOCKID item, AttachmentInfo* info) {
  if (info == nullptr) return ERR_BAD_ARGUMENT;
  Note* owner;
  uint32_t object_id;
  return LocateAttachment(note, item, &owner, info, &object_id);
}

// Calls cb for the readable attachments in item order. A status other than NOERROR from cb stops
// the walk and is returned; a note without attachments gives NOERROR and no call.
[[nodiscard]] STATUS AttachmentList(NOTEHANDLE note, AttachmentListCallback cb, void* ctx) {
  if (cb == nullptr) return ERR_BAD_ARGUMENT;
  STATUS status = ForEachAttachment(note, [&](const AttachmentInfo& found, STATUS* result) {
    *result = cb(ctx, found);
    return *result != NOERROR;
  });
  if (status == ERR_ATTACHMENT) return NOERROR;  // the walk ended without a stop
  return status;
}

[[nodiscard]] STATUS AttachmentDelete(NOTEHANDLE note, BLOCKID item) {
  // Content added since the note was read stays in memory until the note is
  // stored or closed; NoteUpdate keeps only objects that items refer to.
  AttachmentInfo info;
  // The lookup makes sure that the block is a file attachment of this note, so other kinds of
  // items cannot be deleted through this call.
  STATUS status = AttachmentInfoOf(note, item, &info);
  return status == NOERROR ? ItemDeleteByBlock(note, item) : status;
}

}  // namespace plat
