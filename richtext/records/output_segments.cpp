// The writer's output segments on the item's output list.
#include "KavelRTItem.h"
#include "richtext/records/recordlist.h"
#include "richtext/records/writer.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

// Divides the writer's output into segments chained on the backend's output list.
// StartOutputSegment gets that list from OutputList, which creates it once, then appends a
// descriptor and resets write_pos; CloseOutputSegment turns the distance written into the byte
// count. Each segment is closed before the next starts, because starting loses the old position
// and numbers on from the last record noted.
rtbody_info* OutputList(cdwriter_info* writer) {
  rtbackend_info* backend = writer->item->Backend;
  if (backend->OutputRecords) return backend->OutputRecords;
  auto* list = static_cast<rtbody_info*>(TARNO_ALLOC(writer->session, sizeof(rtbody_info), 1));
  if (!list) return nullptr;
  list->note_handle = writer->item->Handle;
  list->item_name = writer->item->FieldName;
  list->output_flag = 1;
  backend->OutputRecords = list;
  return list;
}

// The range the segments of rich text count their bytes against: it is
// never written to.
uint8_t g_counted_range[kOutputSegmentSize];

}  // namespace

bool OutputSegmentsKeepBytes(const cdwriter_info* writer) {
  return writer->item->Backend->container_type == kContainerMime;
}

// Both allocations come before any linking, so a failure leaves the chain of earlier segments as
// it was.
[[nodiscard]] plat::STATUS StartOutputSegment(cdwriter_info* writer) {
  if (!writer || !writer->item || !writer->item->Backend) return kStatusBadInput;
  writer->segment_size = kOutputSegmentSize;
  rtbody_info* list = OutputList(writer);
  if (!list) return kStatusOutOfMemory;
  const bool keeps_bytes = OutputSegmentsKeepBytes(writer);
  auto* buffer = keeps_bytes ? static_cast<uint8_t*>(TARNO_ALLOC(writer->session, writer->segment_size, 0)) : nullptr;
  if (keeps_bytes && !buffer) return kStatusOutOfMemory;
  rtsegment_info* segment = NewListSegment(list);
  if (!segment) {
    LogOutOfMemory(__LINE__, __FILE__);
    TARNO_FREE(writer->session, buffer);
    return kStatusOutOfMemory;
  }
  // The segment holds the same buffer; ReleaseSegments clears these two pointers when it frees it,
  // so FreeRecordList does not free it again.
  list->data_ = buffer;
  list->data_start = buffer;
  list->value_length = writer->segment_size;
  writer->segment_start = keeps_bytes ? buffer : g_counted_range;
  writer->write_pos = writer->segment_start;
  rtsegment_info* previous = list->current_segment;
  if (!previous) {
    segment->first_record_number = 1;
    segment->last_record_number = 1;
    list->first_segment = segment;
  } else {
    segment->index = uint16_t(previous->index + 1);
    // After a segment closed at record 40 this one starts as 41 to 41; closing it without new
    // records sets its last number back to 40.
    segment->first_record_number = previous->last_record_number + 1;
    segment->last_record_number = previous->last_record_number + 1;
    previous->next = segment;
  }
  segment->used = writer->segment_size;
  segment->buffer = buffer;
  segment->start = buffer;
  list->current_segment = segment;
  return 0;
}

[[nodiscard]] plat::STATUS CloseOutputSegment(cdwriter_info* writer) {
  if (!writer || !writer->item || !writer->item->Backend) return 0;
  rtbody_info* list = writer->item->Backend->OutputRecords;
  if (!list || !list->current_segment) return 0;
  list->current_segment->used = uint32_t(writer->write_pos - writer->segment_start);
  if (list->last_record) list->current_segment->last_record_number = list->last_record->record_number;
  return 0;
}

// The position alone is ambiguous: counted segments all start at the same address, so the segment
// goes with it.
WriterPlace CurrentWriterPlace(const cdwriter_info* writer) {
  const rtbackend_info* backend = writer && writer->item ? writer->item->Backend : nullptr;
  const rtbody_info* list = backend ? backend->OutputRecords : nullptr;
  return {list ? list->current_segment : nullptr, writer ? writer->write_pos : nullptr};
}
