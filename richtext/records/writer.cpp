// The record writer's main path: sink, drop rules, segments, rules, text
// state and the new node.
#include "richtext/records/writer.h"

#include <cassert>
#include <cstring>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/records/record_copy.h"
#include "richtext/records/record_header.h"
#include "richtext/records/recordlist.h"
#include "richtext/records/writer_internal.h"
#include "richtext/model/model.h"
#include "session/session.h"

using namespace writer_detail;

namespace {

constexpr uint32_t kRotationReserve = 16384;

bool NamesText(const PendingRecord& r) {
  return (r.signature == kSigBegin || r.signature == kSigEnd) && WordAt(r, kGroupSignature) == kSigText;
}

// Rules that drop a record without a trace.
bool IsDropped(const cdwriter_info* w, const PendingRecord& r) {
  const rtbackend_info* backend = w->item->Backend;
  if (r.signature == kSigText && r.length == kTextChars && w->text_state == kTextEmpty) return true;
  if (r.signature == kSigIgnore && backend->RecordFilter) return true;
  if (!backend->image_data) return false;
  return r.signature == kSigPabReference || r.signature == kSigPabDefinition ||
         r.signature == kSigText || r.signature == kSigTextCompanion || NamesText(r);
}

// Between a table begin and its first cell: a nested table's begin, the
// cell, and the first row's height, which stored tables carry there.
bool MayStandBeforeFirstCell(uint16_t signature) {
  return IsTableBeginSignature(signature) || IsTableCellSignature(signature) || signature == kSigRowHeight;
}

void MarkEveryNode(rtbody_info* list) {
  cdrecord_info* node = list->last_record;
  if (!node) node = list->first_record;
  while (node && node->next) node = node->next;
  for (; node; node = node->prev) node->flags |= kNodeMarked;
}

void UpdateTextState(cdwriter_info* w, const PendingRecord& r) {
  if (r.signature == kSigText) {
    if (r.length > kTextChars) {
      w->text_state = kTextWithText;
    } else {
      w->text_state = kTextEmpty;
      if (w->text_begin_open) w->item->Backend->empty_text = 1;
    }
  } else if (r.signature == kSigEnd && WordAt(r, kGroupSignature) == kSigText) {
    w->text_state = kTextEnded;
    w->text_begin_open = 0;
  } else if (r.signature == kSigBegin && WordAt(r, kGroupSignature) == kSigText) {
    w->text_begin_open = 1;
  } else {
    w->text_state = kTextOther;
  }
}

// Whether the record's header says the length it is given with: the same,
// or one less when the header's is odd (the pad byte follows).
bool HeaderSaysLength(const void* record, uint32_t length) {
  const uint32_t said = RecordHeaderLength(record, length);
  return said != 0 && said + (said & 1) == length + (length & 1) && said <= length;
}

rtbody_info* OutputListOf(const cdwriter_info* w) { return w->item->Backend->OutputRecords; }

// The records whose bytes the signature rules change (ids, sizes, rows,
// margins and borders); every other record passes them unchanged.
bool RulesMayRewrite(uint16_t signature) {
  return signature == kSigPabReference || signature == kSigPabDefinition || IsTableBeginSignature(signature) ||
         IsTableCellSignature(signature);
}

[[nodiscard]] plat::STATUS RotateSegmentIfFull(cdwriter_info* w, uint32_t length) {
  if (!w->segment_start || !OutputListOf(w)) return StartOutputSegment(w);
  const uint32_t used = uint32_t(w->write_pos - w->segment_start);
  if (uint64_t(used) + length <= w->segment_size - kRotationReserve) return 0;
  if (plat::STATUS status = CloseOutputSegment(w)) return status;
  return StartOutputSegment(w);
}

// The node for a record the writer appends: the shared bytes of the node
// the record is passed on from, when it arrives unchanged; a shared copy of
// a long record; or a copy behind the node.
cdrecord_info* NewOutputNode(const cdwriter_info* w, rtbody_info* list, const uint8_t* bytes, uint16_t signature,
                             uint32_t length, uint32_t padded) {
  const cdrecord_info* source = w->share_from;
  if (source && (source->flags & kNodeSharesData) && source->data == bytes && source->record_length == length &&
      source->record_type == signature)
    return NewSharingRecordNode(list, source);
  if (length >= kShareableRecordLength) return NewShareableRecordNode(list, bytes, signature, length, padded);
  return NewOwningRecordNode(list, bytes, signature, length, padded);
}

// Whether the list can take the caller's node for the record as it stands
// (see AppendCDRecordNode): a node that holds the record's bytes, or room
// for them, and nothing else (its flags say no more than that: a node with
// the slot for a side block is not one).
bool OfferedNodeFits(const cdrecord_info* node, const PendingRecord& r) {
  const uint32_t even = node->record_length + (node->record_length & 1);
  return node->record_type == r.signature && (r.length == node->record_length || r.length == even) &&
         r.length < kShareableRecordLength && node->flags == kNodeOwnsData && NodeDataIsEmbedded(node);
}

// The caller's node made the list's node of the record: its bytes the
// record's, its state that of a new node.
cdrecord_info* TakeOfferedNode(cdrecord_info* node, const PendingRecord& r) {
  assert(!node->next && !node->prev && "an offered node is linked into no list");
  MarkRecordsChanged();
  if (node->data != r.bytes) CopyRecordBytes(node->data, r.bytes, r.length);
  if (r.length & 1) node->data[r.length] = 0;
  node->record_length = r.length;
  node->record_number = 0;
  return node;
}

}  // namespace

namespace writer_detail {

uint16_t WordAt(const PendingRecord& r, uint32_t offset) {
  return r.length >= offset + 2 ? ReadWord(r.bytes + offset) : 0;
}

int Level(const cdwriter_info* w) {
  const int level = w->table_level;
  assert(level >= 0 && level < kWriterLevels && "the table level is kept within 0..9");
  return level < 0 ? 0 : level >= kWriterLevels ? kWriterLevels - 1 : level;
}

bool OverrideOn(const cdwriter_info* w) {
  return w->structure_check_override || w->item->Backend->structure_check_override;
}

[[nodiscard]] plat::STATUS Refuse(cdwriter_info* w, const char* message) {
  if (OverrideOn(w)) return 0;
  ShowStatusMessage(message);
  w->error_detail = kStatusRefusedStructure;
  return kStatusBadStructure;
}

void SetLastRecordType(cdwriter_info* w, uint16_t signature) {
  if (w->session && w->session->Globals) w->session->Globals->last_appended_type = signature;
}

[[nodiscard]] plat::STATUS AppendNode(cdwriter_info* w, const uint8_t* bytes, uint32_t length, uint16_t signature) {
  rtbody_info* list = OutputListOf(w);
  if (!list) return kStatusBadInput;
  const uint32_t padded = length + (length & 1);
  cdrecord_info* node = NewOutputNode(w, list, bytes, signature, length, padded);
  if (!node) {
    LogOutOfMemory(__LINE__, __FILE__);
    return kStatusOutOfMemory;
  }
  LinkOutputNode(w, list, node, padded);
  return 0;
}

void LinkOutputNode(cdwriter_info* w, rtbody_info* list, cdrecord_info* node, uint32_t padded) {
  if (w->session && w->session->Globals && w->session->Globals->insertion_marking)
    node->flags |= kNodeInserted;
  cdrecord_info* tail = list->last_record ? list->last_record : list->first_record;
  while (tail && tail->next) tail = tail->next;
  if (tail) {
    LinkRecordNodeAfter(tail, node);
    node->record_number = tail->record_number + 1;
  } else {
    list->first_record = node;
    node->record_number = 1;
  }
  list->last_record = node;
  // The segment counts the bytes; it always has room, as it is rotated
  // before a record could pass its end.
  if (w->write_pos) {
    assert(w->write_pos >= w->segment_start && "the write position lies inside the segment");
    assert(((w->write_pos - w->segment_start) & 1) == 0 && "records in a segment start on even offsets");
    const bool room = w->write_pos + padded <= w->segment_start + w->segment_size;
    assert(room && "the output segment was not rotated in time");
    if (room) {
      if (OutputSegmentsKeepBytes(w)) CopyRecordBytes(w->write_pos, node->data, padded);
      w->write_pos += padded;
    }
  }
}

}  // namespace writer_detail

uint16_t LastAppendedRecordType(const RAZAviZiredod* session) {
  return session && session->Globals ? session->Globals->last_appended_type : 0;
}

[[nodiscard]] plat::STATUS InitRecordWriter(cdwriter_info* writer, RAZAviZiredod* session, KavelRTItem* item) {
  std::memset(writer, 0, sizeof *writer);
  writer->session = session;
  writer->item = item;
  if (!item || !item->Backend) return kStatusBadInput;
  writer->note_handle = item->Handle;
  writer->item_name = item->FieldName;
  WriteWord(writer->current_pab, kSigPabDefinition);
  WriteWord(writer->current_pab + kRecordLengthField, uint16_t(kPabRecordSize));
  WriteWord(writer->current_pab + kPabId, 1);
  const uint8_t reference[kPabRefLength] = {uint8_t(kSigPabReference), kPabRefLength, 1, 0};
  std::memcpy(writer->current_pab_ref, reference, sizeof reference);
  writer->last_pab_id = 1;
  return StartOutputSegment(writer);
}

namespace {

// Keeps the writer's first failure, on the writer and on the list it
// builds: the failed body must not reach a note.
void RememberFailure(cdwriter_info* w, plat::STATUS status) {
  if (!status) return;
  if (!w->first_failure) w->first_failure = status;
  rtbody_info* list = w->item && w->item->Backend ? OutputListOf(w) : nullptr;
  if (list && !list->build_status) list->build_status = status;
}

// Appends the record; `offered`, when not null, is the caller's node that
// holds it, which the list takes when it fits (*taken is set then).
[[nodiscard]] plat::STATUS AppendOneRecord(const void* record, uint16_t signature, uint32_t length,
                                           cdwriter_info* w, cdrecord_info* offered, bool* taken) {
  // The length given is what is stored; a header saying another length
  // (or a record shorter than its header) would leave the stored stream
  // unreadable from this record on. A record of odd length may be given
  // with its pad byte.
  if (record && !HeaderSaysLength(record, length)) return kStatusBadInput;
  if (w->alternate_sink) {
    assert(w->alternate_append);
    if (!w->alternate_append) return kStatusBadInput;
    return w->alternate_append(record, signature, length, w->alternate_sink);
  }
  if (!w->item || !w->item->Backend) return kStatusBadInput;
  if (!record || !w->session || !w->session->Globals) return kStatusBadInput;
  if (length > kLongestConvertible) {
    // Longer records can neither pass the scratch copy and the segment nor
    // be stored in the note again.
    w->error_detail = kStatusRefusedStructure;
    return kStatusBadStructure;
  }
  static_assert(kLongestConvertible <= sizeof(SessionGlobals::record_scratch));
  // A record no rule rewrites is read where it lies; the others are
  // rewritten in the scratch copy, never in the caller's bytes.
  uint8_t* scratch = reinterpret_cast<uint8_t*>(w->session->Globals->record_scratch);
  const bool rewritten = RulesMayRewrite(signature);
  PendingRecord r{rewritten ? scratch : const_cast<uint8_t*>(static_cast<const uint8_t*>(record)), length,
                  signature, false};
  if (rewritten) CopyRecordBytes(r.bytes, record, length);
  if (IsTableBeginSignature(signature)) {
    if (w->table_level < kWriterLevels - 1) ++w->table_level;
    else r.too_deep = true;
  }
  if (IsDropped(w, r)) return 0;
  if (signature == kSigPabReference) {
    rtbody_info* list = OutputListOf(w);
    if (list && w->mark_before_pab_ref) MarkEveryNode(list);
    cdrecord_info* last = list ? list->last_record : nullptr;
    if (last && last->record_type == kSigPabReference && last->record_length >= kPabRefLength && length >= kPabRefLength) {
      const uint16_t id = ReadWord(r.bytes + kPabRefId);
      if (ReadWord(last->data + kPabRefId) != id) WriteWord(last->data + kPabRefId, id);
      return 0;
    }
  }
  if (plat::STATUS status = RotateSegmentIfFull(w, length)) return status;
  if (!w->skip_checks) {
    if (plat::STATUS status = ApplySignatureRule(w, r)) return status;
    const int level = Level(w);
    if (!OverrideOn(w) && w->awaiting_first_cell[level] && !MayStandBeforeFirstCell(signature))
      return Refuse(w, "TARNO: Invalid table format.  Operation failed!");
  }
  UpdateTextState(w, r);
  if (IsTableEndSignature(signature) && w->table_level > 0) {
    std::memset(&w->cell_pabs[Level(w)], 0, sizeof(cell_pab_slots));
    --w->table_level;
  }
  w->item->AutoMergeText = 0;
  rtbody_info* list = OutputListOf(w);
  if (offered && list && OfferedNodeFits(offered, r)) {
    LinkOutputNode(w, list, TakeOfferedNode(offered, r), r.length + (r.length & 1));
    *taken = true;
  } else if (plat::STATUS status = AppendNode(w, r.bytes, r.length, signature)) {
    return status;
  }
  SetLastRecordType(w, signature);
  return 0;
}

}  // namespace

[[nodiscard]] plat::STATUS AppendCDRecord(const void* record, uint16_t signature, uint32_t length,
                                          cdwriter_info* w) {
  if (!w) return kStatusBadInput;
  const plat::STATUS status = AppendOneRecord(record, signature, length, w, nullptr, nullptr);
  RememberFailure(w, status);
  return status;
}

[[nodiscard]] plat::STATUS AppendCDRecordNode(cdrecord_info* node, uint32_t length, cdwriter_info* writer,
                                              bool* taken) {
  assert(node && taken);
  *taken = false;
  if (!writer) return kStatusBadInput;
  const plat::STATUS status = AppendOneRecord(node->data, node->record_type, length, writer, node, taken);
  RememberFailure(writer, status);
  return status;
}

rtbody_info* WriterOutputList(const cdwriter_info* writer) {
  return writer && writer->item && writer->item->Backend ? OutputListOf(writer) : nullptr;
}
