// Taking back the record a writer appended last.
#include "KavelRTItem.h"
#include "richtext/records/recordlist.h"
#include "richtext/records/writer.h"
#include "richtext/model/model.h"

int TakeBackLastRecord(cdwriter_info* writer, uint16_t signature, uint32_t length) {
  if (!writer || !writer->item || !writer->item->Backend) return 0;
  rtbody_info* list = writer->item->Backend->OutputRecords;
  cdrecord_info* last = list ? list->last_record : nullptr;
  if (!last || last->record_type != signature || last->record_length != length) return 0;
  const uint32_t padded = length + (length & 1);
  // Only a record whose bytes stand last in the open segment can go.
  if (!writer->write_pos || writer->write_pos - padded < writer->segment_start) return 0;
  writer->write_pos -= padded;
  cdrecord_info* previous = last->prev;
  if (previous) previous->next = nullptr;
  if (list->first_record == last) list->first_record = nullptr;
  list->last_record = previous;
  ReleaseSideBlock(writer->session, last);
  ReleaseNodeData(writer->session, last);
  DeleteRecordNode(last);
  return 1;
}
