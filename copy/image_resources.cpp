// Image resources: the picture of one written to a file, and a new one made
// from a picture of rich text.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy_services.h"
#include "copy/design_collection_refresh.h"
#include "copy/file_writes.h"
#include "copy/image_segments.h"
#include "platform/files.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr char kImageData[] = "$ImageData";
constexpr uint32_t kItemBytes = 49022;
constexpr uint16_t kResourceClass = plat::NOTE_CLASS_FORM;
constexpr char kResourcePattern[] = "+i";

// The records of an image resource's "$ImageData", loaded through a
// temporary item; both go with the object.
class LoadedResource {
 public:
  explicit LoadedResource(RAZAviZiredod* session) : session_(session), item_(ItemCalls().NewItem(session)) {}
  ~LoadedResource() {
    if (list_) {
      FreeRecordList(session_, list_);
      TARNO_FREE(session_, list_);
    }
  }
  LoadedResource(const LoadedResource&) = delete;
  LoadedResource& operator=(const LoadedResource&) = delete;

  bool made() const { return item_ != nullptr; }
  // The first record, or null when the resource is missing or holds none.
  const cdrecord_info* Load(const char* server, const char* db_path, const char* name) {
    if (ItemCalls().ConnectImageResource(item_.get(), server, db_path, name, nullptr) || !item_->IsConnected)
      return nullptr;
    list_ = LoadRichTextRecords(item_.get(), nullptr, 0, item_->Handle, kImageData);
    return list_ ? list_->first_record : nullptr;
  }

 private:
  RAZAviZiredod* session_;
  OwnedItem item_;
  rtbody_info* list_ = nullptr;
};

// The picture's records: a CDGRAPHIC, then an image header, then a segment.
bool IsPicture(const cdrecord_info* node) {
  return node && node->record_type == kSigGraphic && node->next && node->next->record_type == kSigImageHeader &&
         node->next->next && node->next->next->record_type == kSigImageSegment;
}

bool IsPictureRecord(uint16_t s) { return s == kSigGraphic || s == kSigImageHeader || s == kSigImageSegment; }

// Every record of the picture fits one "$ImageData" item: a longer one
// could not be stored, and the picture would lose it and what follows.
bool PictureFitsItems(const cdrecord_info* node) {
  for (; node && IsPictureRecord(node->record_type); node = node->next)
    if (node->record_length + (node->record_length & 1) > kItemBytes) return false;
  return true;
}

[[nodiscard]] plat::STATUS SetResourceItems(plat::NOTEHANDLE note, const char* name) {
  const auto length = uint16_t(std::strlen(name));
  plat::STATUS status = plat::ItemSetText(note, "$TITLE", name, length);
  if (!status) status = plat::ItemSetText(note, "$ImageNames", name, length);
  if (!status) status = plat::ItemSetText(note, "$Flags", "34CiQP", 6);
  if (!status) status = plat::ItemSetNumber(note, "$ImagesWide", 1.0);
  if (!status) status = plat::ItemSetNumber(note, "$ImagesHigh", 1.0);
  if (!status) status = plat::ItemSetNumber(note, "$ImagesColorize", 0.0);
  return status;
}

[[nodiscard]] plat::STATUS AppendImageData(plat::NOTEHANDLE note, const uint8_t* bytes, uint32_t length) {
  if (length == 0) return 0;
  return plat::ItemAppend(note, 0, kImageData, sizeof kImageData - 1, plat::TYPE_COMPOSITE, bytes, length);
}

// The picture's records packed into "$ImageData" items of at most 49,022
// bytes each; a copied CDGRAPHIC loses its display size. The first item
// that cannot be added ends the writing with its status: a picture with a
// part missing is not stored.
[[nodiscard]] plat::STATUS WriteImageData(plat::NOTEHANDLE note, const cdrecord_info* node) {
  plat::DHANDLE handle = 0;
  if (plat::STATUS status = plat::MemAlloc(kItemBytes, &handle)) return status;
  auto* block = static_cast<uint8_t*>(plat::MemLock(handle));
  uint32_t used = 0;
  plat::STATUS status = 0;
  for (; !status && node && IsPictureRecord(node->record_type); node = node->next) {
    const uint32_t length = node->record_length;
    const uint32_t padded = length + (length & 1);
    if (padded > kItemBytes) {
      status = kStatusBadArgument;
      break;
    }
    if (used + padded > kItemBytes) {
      status = AppendImageData(note, block, used);
      used = 0;
      if (status) break;
    }
    std::memcpy(block + used, node->data, length);
    if (node->record_type == kSigGraphic && length >= kGraphicLength) {
      WriteWord(block + used + graphic::kDestWidth, 0);
      WriteWord(block + used + graphic::kDestHeight, 0);
      WriteWord(block + used + graphic::kResized, 0);
    }
    if (length & 1) block[used + length] = 0;
    used += padded;
  }
  if (!status) status = AppendImageData(note, block, used);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS WriteImageResourceToFile(RAZAviZiredod* session, const char* server, const char* db_path,
                                      const char* name, const char* output_path) {
  if (!session) return kStatusOutOfMemory;
  LoadedResource resource(session);
  if (!resource.made()) return kStatusOutOfMemory;
  const cdrecord_info* first = resource.Load(server, db_path, name);
  // The database holds no image resource of that name (or one without data).
  if (!first) return kStatusNotFound;
  const cdrecord_info* header = first;
  while (header && header->record_type != kSigImageHeader) header = header->next;
  const cdrecord_info* segment = header ? header->next : nullptr;
  if (!segment || segment->record_type != kSigImageSegment) return kStatusBadArgument;
  if (!output_path || !*output_path) return kStatusBadArgument;
  // Written under a part name and renamed when whole.
  return plat::WriteThroughPartFile(output_path, kStatusBadArgument, [&](const char* part) -> plat::STATUS {
    std::FILE* file = std::fopen(part, "wb");
    if (!file) return kStatusBadArgument;
    bool written = true;
    for (; written && segment && segment->record_type == kSigImageSegment; segment = segment->next) {
      const uint32_t size = ImageSegmentDataSize(segment);
      written = size == 0 || std::fwrite(segment->data + image_segment::kHead, 1, size, file) == size;
    }
    const bool closed = std::fclose(file) == 0;
    return written && closed ? 0 : kStatusBadArgument;
  });
}

namespace {

// A new resource note of that name with the picture, saved: 0 and its ID,
// or the first failure (the note is then closed unsaved).
[[nodiscard]] plat::STATUS SaveResourceNote(const char* name, const cdrecord_info* graphic, plat::DBHANDLE db,
                                            plat::NOTEID* id) {
  plat::NOTEHANDLE note = 0;
  if (plat::STATUS status = plat::NoteCreate(db, &note)) return status;
  plat::STATUS status = SetResourceItems(note, name);
  if (!status) status = WriteImageData(note, graphic);
  const uint16_t note_class = kResourceClass;
  if (!status) status = plat::NoteSetHeader(note, plat::NOTE_CLASS, &note_class);
  if (!status) status = plat::NoteUpdate(note, 0);
  if (!status) status = plat::NoteGetHeader(note, plat::NOTE_ID, id);
  plat::NoteClose(note);
  return status;
}

}  // namespace

// A resource being replaced goes only once the new one is stored: a
// failure on the way leaves the database with the resource it had.
[[nodiscard]] plat::STATUS CreateImageResourceNote(const char* name, const cdrecord_info* graphic, plat::DBHANDLE db,
                                     int32_t replace) {
  // A name is stored whole as the title or not at all: one longer than a
  // title holds would be stored as its first bytes, another resource's name.
  if (!name || !*name || std::strlen(name) > UINT16_MAX || !IsPicture(graphic) || !PictureFitsItems(graphic))
    return kStatusBadArgument;
  plat::NOTEID existing = 0;
  const bool exists = !LookUpDesignByName(db, kResourceClass, kResourcePattern, name, &existing);
  if (exists && !replace) return 0;
  plat::NOTEID created = 0;
  if (plat::STATUS status = SaveResourceNote(name, graphic, db, &created)) return status;
  if (exists) {
    // a resource that cannot be removed is not joined by a second of its name
    if (plat::STATUS status = plat::NoteDelete(db, existing)) {
      (void)plat::NoteDelete(db, created);  // the failure to remove the old one is the answer
      return status;
    }
  }
  (void)RefreshDesignCollection(db);  // the note is stored: a stale collection does not undo it
  return 0;
}
