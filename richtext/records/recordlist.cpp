// Nodes of the in-memory record list and their release.
#include "richtext/records/recordlist.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "richtext/records/record_signatures.h"
#include "session/session.h"

namespace {

// Size of the side block a signature carries, 0 for none.
uint32_t SideBlockSize(uint16_t signature) {
  switch (signature) {
    case kSigText:
    case kSigTextRtl: return sizeof(text_side_block);
    case kSigTableBegin:
    case kSigNestedTableBegin: return sizeof(table_side_block);
    case kSigTableCell:
    case kSigNestedTableCell: return sizeof(cell_side_block);
    case kSigGraphic:
    case kSigBitmapHeader: return sizeof(offset_side_block);
    default: return 0;
  }
}

void ReleaseSegments(RAZAviZiredod* session, rtbody_info* list, rtsegment_info* segment) {
  while (segment) {
    rtsegment_info* next = segment->next;
    uint8_t* allocation = segment->start ? segment->start : segment->buffer;
    if (allocation == list->data_start || allocation == list->data_) {
      list->data_start = nullptr;
      list->data_ = nullptr;
    }
    if (segment == list->current_segment) list->current_segment = nullptr;
    TARNO_FREE(session, allocation);
    TARNO_FREE(session, segment);
    segment = next;
  }
}

}  // namespace

cdrecord_info* NewRecordNode(uint32_t trailing) {
  void* memory = std::calloc(1, sizeof(cdrecord_info) + trailing);
  if (!memory) return nullptr;
  return ClearRecordNode(new (memory) cdrecord_info);
}

void DeleteRecordNode(cdrecord_info* node) { std::free(node); }

cdrecord_info* NewOwningRecordNode(const void* record, uint16_t signature, uint32_t length,
                                   uint32_t buffer_size) {
  cdrecord_info* node = NewRecordNode(buffer_size < length ? length : buffer_size);
  if (!node) return nullptr;
  node->data = reinterpret_cast<uint8_t*>(node + 1);
  if (length) std::memcpy(node->data, record, length);
  node->record_type = signature;
  node->record_length = length;
  node->flags = kNodeOwnsData;
  return node;
}

void* NewSideBlock(uint32_t size) { return std::calloc(1, size); }

void FreeSideBlock(void* block) { std::free(block); }

void ReleaseSideBlock(RAZAviZiredod* session, cdrecord_info* node) {
  if (!node->side_block || SideBlockSize(node->record_type) == 0) return;
  if (IsTextSignature(node->record_type) &&
      (node->flags & kNodeOwnsText)) {
    auto* side = static_cast<text_side_block*>(node->side_block);
    char* text = side->text;
    TARNO_FREE(session, text);
    node->flags &= static_cast<uint16_t>(~kNodeOwnsText);
  }
  FreeSideBlock(node->side_block);
  node->side_block = nullptr;
}

bool NodeDataIsEmbedded(const cdrecord_info* node) {
  return node->data == reinterpret_cast<const uint8_t*>(node + 1);
}

void ReleaseNodeData(RAZAviZiredod* session, cdrecord_info* node) {
  if (!(node->flags & kNodeOwnsData)) return;
  if (!NodeDataIsEmbedded(node)) TARNO_FREE(session, node->data);
  node->data = nullptr;
  node->flags &= static_cast<uint16_t>(~kNodeOwnsData);
}

cdrecord_info* ClearRecordNode(cdrecord_info* node) {
  node->record_type = 0;
  node->record_length = 0;
  node->record_number = 0;
  node->flags = 0;
  node->data = nullptr;
  node->side_block = nullptr;
  node->next = nullptr;
  node->prev = nullptr;
  return node;
}

cdrecord_info* InitRecordNode(cdrecord_info* node, uint16_t signature, uint32_t length,
                              uint16_t clear) {
  node->record_number += 1;
  node->record_type = signature;
  node->record_length = length;
  node->flags = 0;
  node->data = reinterpret_cast<uint8_t*>(node + 1);
  std::memset(node->data, 0, clear);
  return node;
}

cdrecord_info* InsertRecordNodeBefore(cdrecord_info* a, cdrecord_info* b) {
  b->next = a;
  b->prev = a->prev;
  if (a->prev) a->prev->next = b;
  a->prev = b;
  return a;
}

cdrecord_info* GetNextRecordNode(const rtbody_info* list, const cdrecord_info* node) {
  if (!list) return nullptr;
  return node ? node->next : list->first_record;
}

cdrecord_info* GetPreviousRecordNode(const rtbody_info* list, const cdrecord_info* node) {
  if (!list || !node) return nullptr;
  return node->prev;
}

cdrecord_info* LinkRecordNodeAfter(cdrecord_info* a, cdrecord_info* b) {
  b->next = a->next;
  b->prev = a;
  if (a->next) a->next->prev = b;
  a->next = b;
  return a;
}

plat::STATUS FreeRecordNodes(RAZAviZiredod* session, rtbody_info* list) {
  if (!list) return 0;
  while (cdrecord_info* node = list->first_record) {
    list->first_record = node->next;
    ReleaseSideBlock(session, node);
    ReleaseNodeData(session, node);
    DeleteRecordNode(node);
  }
  list->last_record = nullptr;
  ReleaseSegments(session, list, list->first_segment);
  list->first_segment = nullptr;
  // A chain that still hangs from the current segment (when it was not
  // reached from the first one) goes the same way.
  if (list->current_segment) ReleaseSegments(session, list, list->current_segment);
  list->current_segment = nullptr;
  return 0;
}

cdrecord_info* FreeRecordNode(RAZAviZiredod* session, cdrecord_info* node) {
  if (!node) return nullptr;
  cdrecord_info* next = node->next;
  if (node->prev) node->prev->next = node->next;
  if (node->next) node->next->prev = node->prev;
  ReleaseSideBlock(session, node);
  ReleaseNodeData(session, node);
  DeleteRecordNode(node);
  return next;
}

plat::STATUS FreeRecordList(RAZAviZiredod* session, rtbody_info* list) {
  if (!list) return 0;
  plat::STATUS status = FreeRecordNodes(session, list);
  if (list->data_start) {
    TARNO_FREE(session, list->data_start);
    list->data_start = nullptr;
  }
  if (list->data_) {
    TARNO_FREE(session, list->data_);
    list->data_ = nullptr;
  }
  return status;
}

plat::STATUS AppendRecordNodeCopy(const void* bytes, uint16_t signature, uint32_t length,
                                  cdrecord_info** position) {
  const uint32_t buffer_length = length + (length & 1);
  cdrecord_info* node = NewRecordNode(buffer_length);
  if (!node) {
    LogOutOfMemory(__LINE__, __FILE__);
    return kStatusOutOfMemory;
  }
  node->data = reinterpret_cast<uint8_t*>(node + 1);
  if (bytes && length) std::memcpy(node->data, bytes, length);
  node->record_type = signature;
  node->record_length = length;
  if (*position) LinkRecordNodeAfter(*position, node);
  *position = node;
  return 0;
}
