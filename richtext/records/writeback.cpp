// Writing a record list back to its note.
#include "richtext/records/writeback.h"


#include <cstring>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "richtext/records/conversion_table.h"
#include "richtext/records/item_replacement.h"
#include "richtext/records/locked_block.h"
#include "richtext/records/record_copy.h"
#include "richtext/records/record_header.h"
#include "richtext/records/recordlist.h"
#include "richtext/records/writeback_mime.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr uint32_t kTypeWord = 2;

// Collects canonical records into item values of at most kMaxStoredItem
// bytes (type word included) and appends each through the replacement.
class CompositeItemWriter {
 public:
  CompositeItemWriter(ItemReplacement& target, uint8_t* buffer)
      : target_(target), buffer_(buffer) {}

  plat::STATUS Add(const char* record, uint32_t length) {
    const uint32_t padded = length + (length & 1);
    if (used_ > 0 && kTypeWord + used_ + padded > kMaxStoredItem) {
      if (plat::STATUS status = Flush()) return status;
    }
    CopyRecordBytes(buffer_ + used_, record, length);
    if (length & 1) buffer_[used_ + length] = 0;
    used_ += padded;
    return 0;
  }
  plat::STATUS Flush() {
    if (used_ == 0) return 0;
    plat::STATUS status = target_.Append(plat::TYPE_COMPOSITE, buffer_, used_);
    used_ = 0;
    return status;
  }

 private:
  ItemReplacement& target_;
  uint8_t* buffer_;
  uint32_t used_ = 0;
};

plat::STATUS WriteCompositeRecords(rtbody_info* list, KavelRTItem* item, bool releasing) {
  if (!item || !item->Backend) return kStatusBadInput;
  ItemReplacement target(list->note_handle, list->item_name);
  if (target.status()) return target.status();
  LockedBlock block(kSegmentSize);
  if (block.status()) return block.status();
  CompositeItemWriter writer(target, block.data());
  for (cdrecord_info* node = list->first_record; node;) {
    if (node->record_length > kLongestConvertible) return kStatusBadStructure;
    uint32_t length = node->record_length;
    if (length && ConversionCopies(node->record_type)) {
      // Both layouts are the same bytes: straight from the node into the value.
      if (plat::STATUS status = writer.Add(reinterpret_cast<const char*>(node->data), length)) return status;
    } else {
      const char* canonical = item->ConvertToCanonicalData(reinterpret_cast<char*>(node->data),
                                                           node->record_type, &length);
      if (!canonical) return kStatusOutOfMemory;
      if (plat::STATUS status = writer.Add(canonical, length)) return status;
    }
    cdrecord_info* next = node->next;
    if (releasing) {
      list->first_record = next;
      if (next) next->prev = nullptr;
      if (list->last_record == node) list->last_record = nullptr;
      ReleaseRecordNode(item->Session, node);
    }
    node = next;
  }
  if (plat::STATUS status = writer.Flush()) return status;
  return target.Commit();
}

// Shows the platform's text of a failed MIME write-back to the user.
void ReportMimeFailure(RAZAviZiredod* session, plat::STATUS status) {
  if (!session) return;
  char* text = session->ScratchText1;
  plat::StatusText(status, text, 1024);
  ShowStatusMessage(text);
}

plat::STATUS WriteMimeParts(rtbody_info* list, KavelRTItem* item) {
  ItemReplacement target(list->note_handle, list->item_name);
  plat::STATUS status = target.status();
  for (rtsegment_info* segment = list->first_segment; segment && !status; segment = segment->next)
    status = WriteMimePart(list, item, segment, target);
  if (!status) status = target.Commit();
  if (status) {
    ReportMimeFailure(item->Session, status);
    FreeRecordNodes(item->Session, list);
  }
  return status;
}

}  // namespace

plat::STATUS WriteRichTextRecords(rtbody_info* list, KavelRTItem* item) {
  if (!list) return 0;
  // A list that did not load whole would replace the stored item by part of it.
  if (!RecordListIsComplete(list)) return kStatusBadStructure;
  if (!item || !item->Backend || item->Backend->container_type != kContainerMime)
    return WriteCompositeRecords(list, item, false);
  return WriteMimeParts(list, item);
}

plat::STATUS WriteRichTextRecordsReleasing(rtbody_info* list, KavelRTItem* item) {
  if (!list) return 0;
  if (!RecordListIsComplete(list)) return kStatusBadStructure;
  if (!item || !item->Backend || item->Backend->container_type != kContainerMime)
    return WriteCompositeRecords(list, item, true);
  return WriteMimeParts(list, item);
}
