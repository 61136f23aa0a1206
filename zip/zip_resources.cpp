// Image and file resources of a database as package entries: the data of the
// segment records that follow the resource's first header record.
#include <new>

#include "KavelRTItem.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

constexpr uint32_t kDataSizeOffset = 6;

struct ResourceRecords {
  uint16_t header;
  uint16_t segment;
  uint32_t fixed_part;  // bytes of a segment record before its data
};
constexpr ResourceRecords kImageRecords{kSigImageHeader, kSigImageSegment, 10};
constexpr ResourceRecords kFileRecords{kSigFileHeader, kSigFileSegment, 18};

using Connect = uint16_t (ItemServices::*)(KavelRTItem*, const char*, const char*, const char*, const char*) const;

// The data bytes of a segment record, bounded by the record.
uint32_t SegmentBytes(const cdrecord_info* node, uint32_t fixed_part) {
  if (node->record_length < fixed_part) return 0;
  const uint32_t size = ReadWord(node->data + kDataSizeOffset);
  const uint32_t room = node->record_length - fixed_part;
  return size < room ? size : room;
}

bool IsSegment(const cdrecord_info* node, const ResourceRecords& kind) {
  return node && node->record_type == kind.segment;
}

// Writes the segments right after the first header as one entry: 0, 1028
// when there is no header or no segment right after it, or the status of a
// chunk that failed.
int WriteSegments(zipstorage* storage, const char* name, const rtbody_info* list,
                  const ResourceRecords& kind) {
  const cdrecord_info* node = GetNextRecordNode(list, nullptr);
  while (node && node->record_type != kind.header) node = GetNextRecordNode(list, node);
  if (!node) return kStatusBadArgument;
  node = GetNextRecordNode(list, node);
  if (!IsSegment(node, kind)) return kStatusBadArgument;
  for (bool first = true; IsSegment(node, kind); first = false) {
    const cdrecord_info* next = GetNextRecordNode(list, node);
    const uint32_t count = SegmentBytes(node, kind.fixed_part);
    const uint8_t* bytes = count ? node->data + kind.fixed_part : node->data;
    if (const int status = storage->AddDataToZip(name, bytes, count, first, !IsSegment(next, kind), 0))
      return status;
    node = next;
  }
  return 0;
}

int AddResource(RAZAviZiredod* session, zipstorage* storage, const char* name, const char* server,
                const char* path, const char* resource, Connect connect,
                const ResourceRecords& kind) {
  if (!storage) return kStatusBadArgument;
  const OwnedItem item(ItemCalls().NewItem(session));
  if (!item) return kStatusOutOfMemory;
  int status = kStatusBadArgument;
  (void)(ItemCalls().*connect)(item.get(), server, path, resource, nullptr);  // whether it connected is read from IsConnected
  if (item->IsConnected) {
    if (rtbody_info* list = LoadRichTextRecords(item.get(), nullptr, 0, 0, nullptr)) {
      status = WriteSegments(storage, name, list, kind);
      FreeRecordList(session, list);
      TARNO_FREE(session, list);
    }
  }
  return status;
}

}  // namespace

int zipstorage::AddImageResourceToZip(RAZAviZiredod* session, zipstorage* storage,
                                      const char* name, const char* server, const char* path,
                                      const char* resource) {
  return AddResource(session, storage, name, server, path, resource,
                     &ItemServices::ConnectImageResource, kImageRecords);
}

int zipstorage::AddFileResourceToZip(RAZAviZiredod* session, zipstorage* storage,
                                     const char* name, const char* server, const char* path,
                                     const char* resource) {
  return AddResource(session, storage, name, server, path, resource,
                     &ItemServices::ConnectFileResource, kFileRecords);
}
