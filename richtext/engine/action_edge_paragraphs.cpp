// Paragraph work at the start of a target (ChangeParagraph, HideFormula) and
// the closing of an element that Remove took out.
#include <cstring>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_edge_work.h"
#include "richtext/engine/action_edits.h"
#include "richtext/engine/action_insert.h"
#include "richtext/records/records.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

bool InWriterTable(const rtaction_info* c) {
  const int level = c->writer.table_level;
  return level >= 0 && level < kWriterLevels && c->writer.in_table[level];
}

int WriterLevel(const rtaction_info* c) {
  const int level = c->writer.table_level;
  return level < 0 ? 0 : level >= kWriterLevels ? kWriterLevels - 1 : level;
}

void TakeCellPosition(const uint8_t* record, uint32_t length, rtaction_info* c) {
  const int level = WriterLevel(c);
  c->writer.cell_column[level] = RecordByte(record, length, table_cell::kColumn);
  c->writer.cell_row[level] = RecordByte(record, length, table_cell::kRow);
}

uint32_t SavedCount(const rtaction_info* c) { return c->session->Globals->saved_pab_count; }

void AdjustToParagraphStrings(rtaction_info* c, uint8_t* pab) {
  if (ParagraphChangeMatches(c, pab)) ApplyParagraphChange(c, pab);
}

uint16_t FormulaLength(const rtaction_info* c) { return uint16_t(HandedText(c).size()); }

// Searching back from the hotspot end: its begin comes before any section bar.
bool HotspotBeginFoundFirst(const rtaction_info* c) {
  for (const cdrecord_info* node = NodeBeforeCurrent(c); node; node = node->prev) {
    if (IsHotspotBeginSignature(node->record_type)) return true;
    if (node->record_type == kSigSectionTitle) return false;
  }
  return false;
}

// Before a table, the paragraph start written last goes; before a hotspot,
// the empty text run written last and the reference before it.
void TakeBackBeforeElement(uint16_t signature, rtaction_info* c) {
  if (signature == kSigTableBegin) {
    TakeBackLastRecord(&c->writer, kSigParagraph, 2);
    return;
  }
  if (signature != kSigHotspotBegin && signature != kSigHotspotBeginV4) return;
  const bool enough = c->writer.write_pos && c->writer.write_pos - c->writer.segment_start > 12;
  if (enough && TakeBackLastRecord(&c->writer, kSigText, kTextChars)) TakeBackLastRecord(&c->writer, kSigPabReference, kPabRefLength);
}

// No record follows the walk's current place: the target ran to the item's end.
bool AtItemEnd(const rtaction_info* c) { return !c->node || !c->node->record_length; }

// The paragraph that starts at the current record (a paragraph start) names
// its own definition: a reference follows, behind any definitions and
// hide-when formulas.
bool NextParagraphNamesItsDefinition(const rtaction_info* c) {
  for (const cdrecord_info* node = c->node ? c->node->next : nullptr; node && node->record_length; node = node->next) {
    if (node->record_type == kSigPabReference) return true;
    if (node->record_type != kSigPabDefinition && node->record_type != kSigHideFormula &&
        node->record_type != kSigPabFormulaPair)
      return false;
  }
  return false;
}

// A reference after a removed element keeps the definition in force for
// what follows it; where nothing follows, or the next paragraph names its
// own, it would only stand alone, a paragraph of its own to the matcher.
bool ReferenceNeededAfterRemoval(uint16_t signature, const rtaction_info* c) {
  if (AtItemEnd(c)) return false;
  return signature != kSigParagraph || !NextParagraphNamesItsDefinition(c);
}

}  // namespace

[[nodiscard]] plat::STATUS ChangeParagraphBefore(const uint8_t*, uint16_t signature, uint32_t, rtaction_info* c) {
  if (signature == kSigParagraph || signature == kSigPabReference || IsTableCellSignature(signature) ||
      signature == kSigPabDefinition || c->chunk->LastLevelType == 0)
    return 0;
  uint8_t* pab = c->writer.current_pab;
  if (InWriterTable(c)) {
    WriteWord(pab + kPabId, uint16_t(c->writer.last_pab_id + 1));
  } else {
    WriteWord(pab + kPabId, c->writer.last_pab_id++);
  }
  // The definition being replaced is kept for the paragraphs after the target.
  plat::STATUS status = 0;
  if (SaveParagraphCopy(c, pab, kPabRecordSize, &status) < 0) return status;
  c->changed_pab_id = uint16_t(c->max_pab_id + SavedCount(c) + 2);
  WriteWord(pab + kPabId, c->changed_pab_id);
  AdjustToParagraphStrings(c, pab);
  MarkItemModified(c);
  if ((status = WriteCurrentPab(c))) return status;
  WriteWord(c->writer.current_pab_ref + kPabRefId, ReadWord(pab + kPabId));
  return WriteCurrentPabRef(c);
}

[[nodiscard]] plat::STATUS HideFormulaBefore(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c) {
  const uint16_t formula_length = FormulaLength(c);
  if (signature == kSigParagraph) return 0;
  if ((signature == kSigHideFormula || signature == kSigPabFormulaPair) && !formula_length) return 0;
  // A definition loses its hide-when flag where the action writes it again;
  // the loaded record stays as it is, for an edit that fails.
  if (signature == kSigPabDefinition && !formula_length) return 0;
  const bool cell = IsTableCellSignature(signature);
  if (cell) TakeCellPosition(record, length, c);
  TakeBackBeforeElement(signature, c);
  uint8_t* pab = c->writer.current_pab;
  if (InWriterTable(c)) {
    const int level = WriterLevel(c);
    const int column = c->writer.cell_column[level] < kCellPabColumns ? c->writer.cell_column[level] : 0;
    std::memcpy(pab, c->writer.cell_pabs[level].pab[column], kPabRecordSize);
  }
  // Hidden by the formula given; without one (the formula taken away), by none.
  const uint16_t flags = ReadWord(pab + kPabFlags);
  WriteWord(pab + kPabFlags, formula_length ? uint16_t(flags | kPabFlagHiddenByFormula)
                                            : uint16_t(flags & ~kPabFlagHiddenByFormula));
  if (!c->writer.last_pab_id) c->writer.last_pab_id = 1;
  c->hide_ref_id = c->writer.last_pab_id;
  if (!c->max_pab_id) c->max_pab_id = 2;
  // An item whose definitions reach the last ID takes no hidden one: its ID
  // would run round onto another's.
  if (!TakeIdAfterSaved(c, &c->hide_pab_id)) return kStatusBadStructure;
  WriteWord(pab + kPabId, c->hide_pab_id);
  MarkItemModified(c);
  plat::STATUS status = WriteCurrentPab(c);
  if (!status && signature == kSigPabReference) c->hide_ref_id = RecordWord(record, length, kPabRefId);
  if (!status && formula_length) {
    status = WriteHideFormulaRecord(c->hide_pab_id, HandedText(c).data(), formula_length, &c->writer);
    c->hide_written = status == 0;
  }
  if (!status && signature != kSigPabReference) {
    WriteWord(c->writer.current_pab_ref + kPabRefId, c->hide_pab_id);
    status = WriteCurrentPabRef(c);
    if (!status) status = WriteEmptyTextInLastFont(c);
  }
  return status;
}

[[nodiscard]] plat::STATUS CloseRemovedElement(uint16_t signature, rtaction_info* c) {
  MarkItemModified(c);
  if (signature == kSigTableBegin || signature == kSigHotspotBegin) {
    if (plat::STATUS status = WriteCurrentPabRef(c)) return status;
    return WriteParagraphStart(c);
  }
  const bool hotspot_end = signature == kSigHotspotEnd;
  const bool begin_first = hotspot_end && HotspotBeginFoundFirst(c);
  const bool table_edge = IsTableBeginSignature(signature) || IsTableEndSignature(signature);
  if (table_edge || begin_first)
    if (plat::STATUS status = WriteParagraphStart(c)) return status;
  if (signature == kSigGraphic || IsTableCellSignature(signature) || begin_first) return 0;
  if (!ReferenceNeededAfterRemoval(signature, c)) return 0;
  return WriteCurrentPabRef(c);
}
