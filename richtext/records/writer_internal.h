// What the parts of the record writer share among themselves.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "richtext/records/writer.h"

namespace writer_detail {

// The record being appended: the writer's scratch copy.
struct PendingRecord {
  uint8_t* bytes;
  uint32_t length;
  uint16_t signature;
  bool too_deep;  // a table begin that would nest deeper than level 9
};

// A 16-bit field of the record, 0 when the record is too short for it.
uint16_t WordAt(const PendingRecord& r, uint32_t offset);

// The current table level, kept within 0..9.
int Level(const cdwriter_info* w);
// Structure errors pass for this operation or this item.
bool OverrideOn(const cdwriter_info* w);
// Shows the message and answers 1027 with detail 20022, unless the
// override is on (then 0: the record goes on).
[[nodiscard]] plat::STATUS Refuse(cdwriter_info* w, const char* message);

// Appends a node holding a copy of the bytes to the output list and copies
// them into the current segment: 0 or 263.
[[nodiscard]] plat::STATUS AppendNode(cdwriter_info* w, const uint8_t* bytes, uint32_t length, uint16_t signature);
// Links a node made for the output list at its end, numbered after the
// last, and counts its `padded` bytes in the current segment.
void LinkOutputNode(cdwriter_info* w, rtbody_info* list, cdrecord_info* node, uint32_t padded);
void SetLastRecordType(cdwriter_info* w, uint16_t signature);

// The rule of the record's signature: 0, 263 or a refusal.
[[nodiscard]] plat::STATUS ApplySignatureRule(cdwriter_info* w, PendingRecord& r);

// Paragraph margins inside table cells, the first row's paragraph slots,
// and cell borders.
void ApplyCellMargins(cdwriter_info* w, PendingRecord& r);
void CopyCellPab(cdwriter_info* w, const PendingRecord& r);
void SetCellSlotMargins(cdwriter_info* w);
void HarmoniseBorders(cdwriter_info* w, PendingRecord& r);

}  // namespace writer_detail
