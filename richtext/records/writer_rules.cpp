// The record writer's rules by signature: paragraph numbering, tables and
// cells, hotspots and groups.
#include <cstdio>
#include <cstring>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/records/record_header.h"
#include "richtext/records/writer_internal.h"
#include "session/session.h"

namespace writer_detail {
namespace {


// Adjusts a pending record according to its signature and keeps the writer's paragraph, table and
// hotspot state in step with it. ApplySignatureRule chooses the rule; the rules patch the scratch
// bytes in place, and a nonzero status passes back through it. Table state is held per nesting
// level: a table begin resets it, each cell updates it, and the table end restores the paragraph
// saved at the begin. Paragraph definitions saved in the session are written out when a reference
// first needs them and then dropped.
uint8_t ByteAt(const PendingRecord& r, uint32_t offset) {
  return r.length > offset ? r.bytes[offset] : 0;
}
void PutByte(PendingRecord& r, uint32_t offset, uint8_t value) {
  if (r.length > offset) r.bytes[offset] = value;
}
// Needs room for both bytes; a shorter record is left unchanged without an error.
void PutWord(PendingRecord& r, uint32_t offset, uint16_t value) {
  if (r.length >= offset + 2) WriteWord(r.bytes + offset, value);
}

// Records of a fixed size: the byte-form header gets the size, and the
// record is made exactly that long, cut or padded with zeros, so that the
// header never claims bytes the stored record does not have. A record whose
// header is not in the byte form (or is shorter than a header) cannot take
// the size and is refused with 1027, whatever the override says: storing it
// would misplace every record after it.
[[nodiscard]] plat::STATUS FitToSize(cdwriter_info* w, PendingRecord& r, uint8_t size) {
  if (r.length < 2 || HeaderFormOf(ReadWord(r.bytes)) != HeaderForm::kByte) {
    w->error_detail = kStatusRefusedStructure;
    return kStatusBadStructure;
  }
  // The padding goes past the current length, so the scratch buffer must have room for the full
  // fixed size.
  if (r.length < size) std::memset(r.bytes + r.length, 0, size - r.length);
  r.length = size;
  r.bytes[1] = size;
  return 0;
}

// ---- saved paragraph definitions of the session

SessionGlobals* Globals(const cdwriter_info* w) { return w->session ? w->session->Globals : nullptr; }

// Gives the index of the first entry with this id, or -1. Empty entries in the middle of the list
// are skipped.
int FindSavedPab(const SessionGlobals* g, uint16_t id) {
  for (uint32_t i = 0; i < g->saved_pab_count; ++i) {
    const char* pab = g->saved_pabs[i];
    if (pab && ReadWord(pab + kPabId) == id) return int(i);
  }
  return -1;
}

// Frees entry i and closes the gap; empty entries at the end leave the count.
void RemoveSavedPab(cdwriter_info* w, int i) {
  SessionGlobals* g = Globals(w);
  TARNO_FREE(w->session, g->saved_pabs[i]);
  for (uint32_t j = uint32_t(i); j + 1 < g->saved_pab_count; ++j) g->saved_pabs[j] = g->saved_pabs[j + 1];
  // The last pointer was moved down one place, so its old slot is emptied to keep one block from
  // being listed twice. Removing entry 1 of three moves entry 2 to 1 and leaves a count of 2.
  g->saved_pabs[g->saved_pab_count - 1] = nullptr;
  --g->saved_pab_count;
  while (g->saved_pab_count && !g->saved_pabs[g->saved_pab_count - 1]) --g->saved_pab_count;
}

[[nodiscard]] plat::STATUS EmitSavedPab(cdwriter_info* w, uint16_t id) {
  SessionGlobals* g = Globals(w);
  if (!g) return 0;
  const int i = FindSavedPab(g, id);
  if (i < 0) return 0;
  // The saved copy holds the block only; its header may say more, so the
  // header is settled to the length actually written.
  uint8_t pab[kPabRecordSize] = {};
  // Copies a full record whatever its header says, so each saved block must be at least that
  // large.
  std::memcpy(pab, g->saved_pabs[i], sizeof pab);
  const uint16_t length = SettleParagraphDefinitionLength(pab);
  // The saved copy is removed after the append succeeds; on failure it stays available for a later
  // reference.
  if (plat::STATUS status = AppendNode(w, pab, length, kSigPabDefinition)) return status;
  RemoveSavedPab(w, i);
  return 0;
}

// ---- paragraphs

[[nodiscard]] plat::STATUS PabReferenceRule(cdwriter_info* w, PendingRecord& r) {
  if (plat::STATUS status = FitToSize(w, r, kPabRefLength)) return status;
  uint16_t id = WordAt(r, kPabRefId);
  // A pending definition id comes first and also cancels a pending reference id, then the pending
  // reference id, then the record's own. A record with id 0 takes the last id used, or 1 when
  // there has been none.
  if (w->pending_pab_id) {
    id = w->pending_pab_id;
    w->pending_pab_id = 0;
    w->pending_ref_pab_id = 0;
  } else if (w->pending_ref_pab_id) {
    id = w->pending_ref_pab_id;
    w->pending_ref_pab_id = 0;
  } else if (id == 0) {
    id = w->last_pab_id < 1 ? 1 : w->last_pab_id;
  }
  const int level = Level(w);
  if (w->in_table[level]) w->cell_pab_ref_id[level] = id;
  PutByte(r, 0, uint8_t(kSigPabReference));
  PutWord(r, kPabRefId, id);
  // The reference is still pending here, so a saved definition with its id can be put out now.
  return EmitSavedPab(w, id);
}

[[nodiscard]] plat::STATUS PabDefinitionRule(cdwriter_info* w, PendingRecord& r) {
  uint16_t id = WordAt(r, kPabId);
  // A pending id wins over the record's own; a record with neither gets the next number, so after
  // 7 it becomes 8.
  if (w->pending_pab_id) {
    id = w->pending_pab_id;
    w->pending_pab_id = 0;
  } else if (id == 0) {
    id = ++w->last_pab_id;
  }
  PutWord(r, kPabId, id);
  // Must come before CopyCellPab, so that the slot receives the adjusted bytes and flags.
  ApplyCellMargins(w, r);
  // Numbering goes on from an explicit id too: after a definition with id 20, the next one without
  // an id gets 21.
  w->last_pab_id = id;
  CopyCellPab(w, r);
  if (SessionGlobals* g = Globals(w)) {
    // This definition replaces a saved one with the same id; left in place, a later reference
    // would write the old one out after it.
    const int i = FindSavedPab(g, id);
    if (i >= 0) RemoveSavedPab(w, i);
  }
  return 0;
}

// ---- tables

[[nodiscard]] plat::STATUS TableBeginRule(cdwriter_info* w, PendingRecord& r) {
  if (plat::STATUS status = FitToSize(w, r, table_begin::kLength)) return status;
  if (r.too_deep) {
    // With the override on, Refuse answers 0 and the table goes on with the state of level 9,
    // where Level stops.
    plat::STATUS status = Refuse(w, "TARNO: Invalid table format.  Operation failed!");
    if (status) return status;
  }
  const int level = Level(w);
  // Kept per level, so the end of a nested table brings back the paragraph of the cell around it.
  std::memcpy(w->saved_pabs[level], w->current_pab, kPabRecordSize);
  std::memcpy(w->saved_pab_refs[level], w->current_pab_ref, 4);
  w->in_table[level] = 1;
  w->awaiting_first_cell[level] = 1;
  w->row_counter[level] = 0;
  w->table_pab_id[level] = w->last_pab_id;
  // The column spacing becomes the inset by which the cell margin code narrows both edges.
  w->cell_inset[level] = WordAt(r, table_begin::kColumnSpacing);
  const uint16_t last = LastAppendedRecordType(w->session);
  // A table must follow a paragraph, an end record or a pre-table record; after anything else a
  // bare paragraph record is put in first.
  if (last != kSigParagraph && last != kSigEnd && last != kSigPreTable) {
    const uint8_t paragraph[2] = {uint8_t(kSigParagraph), 2};
    if (plat::STATUS status = AppendNode(w, paragraph, 2, kSigParagraph)) return status;
    SetLastRecordType(w, kSigParagraph);
  }
  return 0;
}

[[nodiscard]] plat::STATUS RefuseCellOutsideTable(cdwriter_info* w) {
  char unid[kUNIDTextSize];
  char message[256];
  std::snprintf(message, sizeof message, "%s: Table cell outside of table. UNID %s.  Operation failed!",
                w->session ? w->session->ProductName : "Tarno", FormatNoteUNID(w->note_handle, unid));
  // The log line is written just when the cell will really be refused.
  if (!OverrideOn(w)) LogText(0, "%s", message);
  return Refuse(w, message);
}

[[nodiscard]] plat::STATUS TableCellRule(cdwriter_info* w, PendingRecord& r) {
  if (plat::STATUS status = FitToSize(w, r, table_cell::kLength)) return status;
  int level = Level(w);
  if (!w->in_table[level]) {
    if (plat::STATUS status = RefuseCellOutsideTable(w)) return status;
    // Reached when the override lets the stray cell pass; its state is then kept at level 0.
    level = 0;
  }
  const uint8_t column = ByteAt(r, table_cell::kColumn);
  // Column 0 starts a new row, except for the table's first cell, which sets the count to 0. Cells
  // in columns 0, 1, 0, 1 get rows 0, 0, 1, 1. This relies on the first-cell flag, so that flag is
  // cleared further down.
  if (w->awaiting_first_cell[level]) w->row_counter[level] = 0;
  else if (column == 0) ++w->row_counter[level];
  PutByte(r, table_cell::kRow, w->row_counter[level]);
  w->cell_column[level] = column;
  w->cell_row[level] = w->row_counter[level];
  w->cell_keeps_margins[level] = (ByteAt(r, table_cell::kFlags) & table_cell::kSpanned) != 0;
  w->cell_wide[level] = ByteAt(r, table_cell::kColumnSpan) > 1;
  w->cell_left[level] = WordAt(r, table_cell::kLeft);
  w->cell_right[level] = WordAt(r, table_cell::kRight);
  // Reads the column and edges stored just above, so it has to follow them.
  SetCellSlotMargins(w);
  w->awaiting_first_cell[level] = 0;
  w->cell_pab_ref_id[level] = 0;
  // Lets the next paragraph definition be copied into this column's slot, if the cell is in the
  // first row.
  w->cell_pab_pending[level] = 1;
  HarmoniseBorders(w, r);
  return 0;
}

[[nodiscard]] plat::STATUS TableEndRule(cdwriter_info* w) {
  const int level = Level(w);
  // Restored before the checks, so a refused table end has put the paragraph back as well.
  std::memcpy(w->current_pab, w->saved_pabs[level], kPabRecordSize);
  std::memcpy(w->current_pab_ref, w->saved_pab_refs[level], 4);
  // Still set when no cell has come since the table began.
  if (w->awaiting_first_cell[level])
    return Refuse(w, "TARNO: Table must contain at least one cell. Operation failed!");
  if (!w->in_table[level]) return Refuse(w, "TARNO: Table end outside of table.  Operation failed!");
  w->in_table[level] = 0;
  w->awaiting_first_cell[level] = 0;
  w->cell_pab_pending[level] = 0;
  w->cell_pab_ref_id[level] = 0;
  // Stays set until the next paragraph record clears it.
  w->table_just_ended = 1;
  return 0;
}

// ---- hotspots

[[nodiscard]] plat::STATUS HotspotBeginRule(cdwriter_info* w, const PendingRecord& r) {
  const uint16_t kind = WordAt(r, kHotspotKind);
  // Any kind with bit 1, 4 or 8 set counts as a section too, not just the section kind itself.
  if (kind == hotspot_begin::kSection || (kind & (1 | 4 | 8))) {
    w->section_hotspot_open = 1;
    // One below the last id, but never lowered from 1 or 0: 5 gives 4, 1 stays 1.
    w->section_pab_id = w->last_pab_id > 1 ? uint16_t(w->last_pab_id - 1) : w->last_pab_id;
  }
  if (kind == hotspot_begin::kURL) w->hotlink_open = 1;
  if (kind == hotspot_begin::kFile || kind == hotspot_begin::kFileKind10) {
    // A newer-form file hotspot may not open inside either form; a V4 one is refused just inside
    // another V4 one.
    const bool nested = r.signature == kSigHotspotBegin
                            ? (w->file_hotspot_open || w->file_hotspot_v4_open)
                            : w->file_hotspot_v4_open != 0;
    if (nested) {
      if (plat::STATUS status = Refuse(w, "TARNO: Non-nestable file hotspot.  Operation failed!"))
        return status;
    }
    if (r.signature == kSigHotspotBegin) w->file_hotspot_open = 1;
    else w->file_hotspot_v4_open = 1;
  }
  if (kind == hotspot_begin::kPopup || kind == hotspot_begin::kPopupV5) w->popup_hotspot_open = 1;
  return 0;
}

// One end record clears all five flags, whichever kind of hotspot it closes; no nesting depth is
// counted.
void HotspotEndRule(cdwriter_info* w) {
  w->file_hotspot_open = 0;
  w->file_hotspot_v4_open = 0;
  w->hotlink_open = 0;
  w->popup_hotspot_open = 0;
  w->section_hotspot_open = 0;
}

}  // namespace

[[nodiscard]] plat::STATUS ApplySignatureRule(cdwriter_info* w, PendingRecord& r) {
  switch (r.signature) {
    case kSigParagraph: w->table_just_ended = 0; return 0;
    case kSigPabReference: return PabReferenceRule(w, r);
    case kSigPabDefinition: return PabDefinitionRule(w, r);
    case kSigTableBegin:
    case kSigNestedTableBegin: return TableBeginRule(w, r);
    case kSigTableCell:
    case kSigNestedTableCell: return TableCellRule(w, r);
    case kSigTableEnd:
    case kSigNestedTableEnd: return TableEndRule(w);
    case kSigLayoutRegion:
      if (w->in_table[Level(w)])
        return Refuse(w, "TARNO: Layout region cannot be inside table.  Operation failed!");
      return 0;
    case kSigHotspotBegin:
    case kSigHotspotBeginV4: return HotspotBeginRule(w, r);
    case kSigHotspotEnd:
    case kSigHotspotEndV4: HotspotEndRule(w); return 0;
    case kSigResourceFF5A:
    case kSigResourceFF71:
    case kSigResourceFF78:
    case kSigResource: {
      const uint16_t kind = WordAt(r, resource_ref::kType);
      // These two types count as an open hotlink until the next hotspot end.
      if (kind == 1 || kind == 2) w->hotlink_open = 1;
      return 0;
    }
    case kSigPassthruBegin: w->ffcc_group_open = 1; return 0;
    case kSigPassthruEnd: w->ffcc_group_open = 0; return 0;
    // Signatures without a rule go on unchanged.
    default: return 0;
  }
}

}  // namespace writer_detail
