// Writing a record list back to its note.
#include "richtext/records/writeback.h"


#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "richtext/records/conversion_table.h"
#include "richtext/records/item_replacement.h"
#include "richtext/records/node_slabs.h"
#include "richtext/records/record_header.h"
#include "richtext/records/recordlist.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr uint32_t kTypeWord = 2;
constexpr uint32_t kLoneRecord = 2;  // a paragraph start: signature and length bytes

// The bytes the records of the list take stored, each padded to even (the
// host layout's lengths: a record whose canonical layout differs may come
// out a little longer or shorter).
uint64_t PaddedRecordBytes(const rtbody_info* list) {
  uint64_t bytes = 0;
  for (const cdrecord_info* node = list->first_record; node; node = node->next)
    bytes += node->record_length + (node->record_length & 1);
  return bytes;
}

// The bytes of one item value gathered in pieces that are never moved: a
// piece is half as large as the pieces before it together, from a small
// first one up to kLargestPiece (the room a new piece holds unused stays
// small beside what the value holds). Growing one buffer instead holds the old and the
// new room at once each time it grows; the pieces are joined once, into a
// value of the exact size, each piece going as soon as it is copied.
class value_pieces {
 public:
  size_t size() const { return size_; }

  [[nodiscard]] plat::STATUS Put(const uint8_t* bytes, size_t count) {
    while (count) {
      if (pieces_.empty() || pieces_.back().size() == pieces_.back().capacity())
        if (plat::STATUS status = AddPiece()) return status;
      std::vector<uint8_t>& piece = pieces_.back();
      const size_t taken = std::min(count, piece.capacity() - piece.size());
      piece.insert(piece.end(), bytes, bytes + taken);
      bytes += taken;
      count -= taken;
      size_ += taken;
    }
    return 0;
  }

  // The pieces joined into one value; the pieces are empty after it.
  [[nodiscard]] plat::STATUS Join(std::vector<uint8_t>* value) {
    try {
      value->reserve(size_);
    } catch (const std::bad_alloc&) {
      return kStatusOutOfMemory;
    }
    for (std::vector<uint8_t>& piece : pieces_) {
      value->insert(value->end(), piece.begin(), piece.end());
      std::vector<uint8_t>().swap(piece);
    }
    pieces_.clear();
    size_ = 0;
    return 0;
  }

 private:
  [[nodiscard]] plat::STATUS AddPiece() {
    const size_t room = std::clamp(size_ / 2, kFirstPiece, kLargestPiece);
    try {
      pieces_.emplace_back().reserve(room);
    } catch (const std::bad_alloc&) {
      if (!pieces_.empty() && pieces_.back().capacity() == 0) pieces_.pop_back();
      return kStatusOutOfMemory;
    }
    return 0;
  }

  static constexpr size_t kFirstPiece = 512;
  static constexpr size_t kLargestPiece = 8192;
  std::vector<std::vector<uint8_t>> pieces_;
  size_t size_ = 0;
};

// Collects canonical records into item values of at most kMaxStoredItem
// bytes (type word included), each built where the note keeps it: the value
// is handed to the new item through the replacement, not copied again. A
// value takes room for what is left to write, up to the largest value: a
// short item does not hold the room of a full one. Records whose memory
// goes as they are added (`stepwise`) are gathered in pieces instead: the
// value does not hold the room of what is still in the records, and its
// growth does not hold two rooms at once while their memory is still held.
class CompositeItemWriter {
 public:
  CompositeItemWriter(ItemReplacement& target, uint64_t expected, bool stepwise)
      : target_(target), expected_(expected), stepwise_(stepwise) {}

  [[nodiscard]] plat::STATUS Add(const char* record, uint32_t length) {
    const uint32_t padded = length + (length & 1);
    expected_ -= padded < expected_ ? padded : expected_;
    if (Size() > kTypeWord && Size() + padded > kMaxStoredItem) {
      if (plat::STATUS status = Flush()) return status;
    }
    static constexpr uint8_t kTypeWordBytes[kTypeWord] = {uint8_t(plat::TYPE_COMPOSITE & 0xFF),
                                                          uint8_t(plat::TYPE_COMPOSITE >> 8)};
    static constexpr uint8_t kPad = 0;
    if (plat::STATUS status = MakeRoom(Size() == 0 ? kTypeWord + padded : padded)) return status;
    if (Size() == 0)
      if (plat::STATUS status = Put(kTypeWordBytes, kTypeWord)) return status;
    if (plat::STATUS status = Put(reinterpret_cast<const uint8_t*>(record), length)) return status;
    return length & 1 ? Put(&kPad, 1) : 0;
  }
  [[nodiscard]] plat::STATUS Flush() {
    if (Size() <= kTypeWord) return 0;
    if (stepwise_)
      if (plat::STATUS status = pieces_.Join(&value_)) return status;
    // A short last value does not keep the room of a full one.
    if (value_.capacity() > 2 * value_.size()) value_.shrink_to_fit();
    plat::STATUS status = target_.Append(std::move(value_));
    value_.clear();
    appended_ = true;
    return status;
  }
  // The last value. A body that is no more than one lone paragraph start
  // (2 bytes) makes no item; after other items it is part of the body.
  [[nodiscard]] plat::STATUS Finish() {
    if (!appended_ && Size() <= kTypeWord + kLoneRecord) return 0;
    return Flush();
  }

 private:
  size_t Size() const { return stepwise_ ? pieces_.size() : value_.size(); }

  [[nodiscard]] plat::STATUS Put(const uint8_t* bytes, size_t count) {
    if (stepwise_) return pieces_.Put(bytes, count);
    value_.insert(value_.end(), bytes, bytes + count);  // MakeRoom made the room
    return 0;
  }

  // Room for `more` bytes behind the value: what is left to write up to a
  // full value, at least the bytes asked (pieces take their room as they fill).
  [[nodiscard]] plat::STATUS MakeRoom(uint32_t more) {
    if (stepwise_) return 0;
    const size_t need = value_.size() + more;
    if (need <= value_.capacity()) return 0;
    const uint64_t left = need + expected_;
    const size_t room = left < kMaxStoredItem ? static_cast<size_t>(left) : size_t{kMaxStoredItem};
    try {
      value_.reserve(room > need ? room : need);
    } catch (const std::bad_alloc&) {
      return kStatusOutOfMemory;
    }
    return 0;
  }

  ItemReplacement& target_;
  uint64_t expected_;  // stored bytes of the records not added yet
  bool stepwise_;
  std::vector<uint8_t> value_;
  value_pieces pieces_;
  bool appended_ = false;  // a value went to the note
};

[[nodiscard]] plat::STATUS WriteCompositeRecords(rtbody_info* list, KavelRTItem* item, bool releasing) {
  if (!item || !item->Backend) return kStatusBadInput;
  ItemReplacement target(list->note_handle, list->item_name);
  if (target.status()) return target.status();
  CompositeItemWriter writer(target, PaddedRecordBytes(list), releasing);
  // The nodes' memory goes back as they go: the items written do not come
  // on top of the whole list.
  if (releasing) LetNodeSlabsGoWithTheirNodes(list);
  for (cdrecord_info* node = list->first_record; node;) {
    if (node->record_length > kLongestConvertible) return kStatusBadStructure;
    uint32_t length = node->record_length;
    if (length && ConversionCopies(node->record_type)) {
      // Both layouts are the same bytes: straight from the node into the value.
      if (plat::STATUS status = writer.Add(reinterpret_cast<const char*>(node->data), length)) return status;
    } else {
      const char* canonical = ItemCalls().ConvertToCanonicalData(item, reinterpret_cast<char*>(node->data),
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
  if (plat::STATUS status = writer.Finish()) return status;
  return target.Commit();
}

}  // namespace

[[nodiscard]] plat::STATUS AppendLoadedMimePart(const rtsegment_info* segment, ItemReplacement& target) {
  constexpr uint32_t kTypeWord = 2;
  const uint8_t* value = segment->buffer;
  if (!value || segment->used < kTypeWord) return kStatusBadInput;
  return target.Append(plat::TYPE_MIME_PART, value + kTypeWord, segment->used - kTypeWord);
}

namespace {

// Shows the platform's text of a failed MIME write-back to the user.
void ReportMimeFailure(RAZAviZiredod* session, plat::STATUS status) {
  if (!session) return;
  char text[1024];
  plat::StatusText(status, text, sizeof text);
  ShowStatusMessage(text);
}

[[nodiscard]] plat::STATUS WriteMimeParts(rtbody_info* list, KavelRTItem* item) {
  ItemReplacement target(list->note_handle, list->item_name);
  plat::STATUS status = target.status();
  for (rtsegment_info* segment = list->first_segment; segment && !status; segment = segment->next)
    status = list->mime_part_writer ? list->mime_part_writer(list, item, segment, target)
                                    : AppendLoadedMimePart(segment, target);
  if (!status) status = target.Commit();
  if (status) {
    ReportMimeFailure(item->Session, status);
    FreeRecordNodes(item->Session, list);
  }
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS WriteRichTextRecords(rtbody_info* list, KavelRTItem* item) {
  if (!list) return 0;
  // A list whose build failed, or that did not load whole, would replace
  // the stored item by a broken or partial one.
  if (list->build_status) return list->build_status;
  if (!RecordListIsComplete(list)) return kStatusBadStructure;
  if (!item || !item->Backend || item->Backend->container_type != kContainerMime)
    return WriteCompositeRecords(list, item, false);
  return WriteMimeParts(list, item);
}

[[nodiscard]] plat::STATUS WriteRichTextRecordsReleasing(rtbody_info* list, KavelRTItem* item) {
  if (!list) return 0;
  if (list->build_status) return list->build_status;
  if (!RecordListIsComplete(list)) return kStatusBadStructure;
  if (!item || !item->Backend || item->Backend->container_type != kContainerMime)
    return WriteCompositeRecords(list, item, true);
  return WriteMimeParts(list, item);
}
