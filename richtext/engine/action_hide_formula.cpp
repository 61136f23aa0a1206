// Setting the hide formula of a chunk's targets (the caller leaves the
// compiled formula in the session's return area; an empty one removes it).
// The target's paragraph definitions are rewritten with the hide flag; when
// the target is not the whole item they get new IDs, and their old forms are
// kept so that paragraphs outside the target keep their look.
#include <cstring>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/action_edits.h"
#include "richtext/engine/action_insert.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_value_helpers.h"
#include "richtext/engine/action_values.h"
#include "richtext/engine/chunkdef.h"
#include "format/record_layout.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

// Hidden copies of definitions from before the target take IDs from
// max_pab_id + 1000 on; the saved definitions, whose IDs count up from
// max_pab_id + 2, stop short of them.
inline constexpr uint16_t kBeyondSavedIds = 1000;
inline constexpr uint32_t kHideSavedMax = kBeyondSavedIds - 2;
inline constexpr uint32_t kHideLinkLength = 6;

uint16_t FormulaLength(const rtaction_info* c) { return uint16_t(HandedText(c).size()); }

// Only a part of the item: its definitions get IDs of their own.
bool RenumbersDefinitions(const rtaction_info* c) { return c->chunk->LastLevelType != CHUNK_EVERYTHING; }

void SetHidden(uint8_t* pab, uint32_t length, bool hidden) {
  if (length < kPabFlags + 2) return;
  const uint16_t flags = ReadWord(pab + kPabFlags);
  WriteWord(pab + kPabFlags, hidden ? uint16_t(flags | kPabFlagHiddenByFormula)
                                        : uint16_t(flags & ~kPabFlagHiddenByFormula));
}

[[nodiscard]] plat::STATUS WriteFormulaFor(rtaction_info* c, uint16_t pab_id) {
  const plat::STATUS status =
      WriteHideFormulaRecord(pab_id, HandedText(c).data(), FormulaLength(c), &c->writer);
  if (status) return status;
  c->hide_pab_id = pab_id;
  c->hide_written = 1;
  return 0;
}

// Keeps a copy of the definition in the session's list; its new ID, or 0
// when the list is full.
uint16_t SaveDefinition(const uint8_t* record, uint32_t length, rtaction_info* c, plat::STATUS* status) {
  if (c->session->Globals->saved_pab_count >= kHideSavedMax) {
    ShowStatusMessage("TARNO: Unable to save additional obsoleted PAB definitions.");
    return 0;
  }
  const int index = SaveParagraphCopy(c, record, length, status);
  if (index < 0) return 0;
  c->changed_pab_id = uint16_t(c->max_pab_id + uint32_t(index) + 2);
  return c->changed_pab_id;
}

[[nodiscard]] plat::STATUS HideInDefinition(const uint8_t* record, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  uint16_t new_id = 0;
  if (RenumbersDefinitions(c)) {
    plat::STATUS status = 0;
    new_id = SaveDefinition(record, length, c, &status);
    if (status) return status;
    // A definition that cannot be kept keeps its ID, which paragraphs outside
    // the target may use as well: it stays as it is, and the target's
    // references get definitions of their own.
    if (!new_id) return 0;
  }
  auto* pab = static_cast<uint8_t*>(TARNO_ALLOC(c->session, length, 0));
  if (!pab) return kStatusOutOfMemory;
  std::memcpy(pab, record, length);
  if (new_id && length >= kPabId + 2) WriteWord(pab + kPabId, new_id);
  SetHidden(pab, length, FormulaLength(c) > 0);
  plat::STATUS status = AppendCDRecord(pab, kSigPabDefinition, length, &c->writer);
  const uint16_t id = RecordWord(pab, length, kPabId);
  TARNO_FREE(c->session, pab);
  if (status) return status;
  MarkValueModified(c);
  out->length = 0;
  if (!c->hide_written && FormulaLength(c) > 0) status = WriteFormulaFor(c, id);
  return status;
}

bool MatchesSavedDefinition(uint16_t id, const rtaction_info* c) {
  const SessionGlobals* g = c->session->Globals;
  for (uint32_t i = 0; i < g->saved_pab_count; ++i) {
    const auto* saved = reinterpret_cast<const uint8_t*>(g->saved_pabs[i]);
    if (ReadWord(saved + kPabId) == id || (i == 0 && id == c->hide_old_pab_id)) return true;
  }
  return false;
}

// A hidden copy of the definition in force for the ID, under an ID of its
// own; that ID.
[[nodiscard]] plat::STATUS WriteHiddenCopy(uint16_t id, rtaction_info* c, uint16_t* new_id) {
  (void)FindCurrentParagraphDefinition(  // always 0: a miss copies the default definition
      id, kPabSearchBackward | kPabSearchFromCurrent | kPabSearchFirstHit, c);
  uint8_t* pab = c->found_pab;
  *new_id = uint16_t(c->found_pab_id + c->max_pab_id + kBeyondSavedIds);
  WriteWord(pab + kPabId, *new_id);
  SetHidden(pab, kPabRecordSize, FormulaLength(c) > 0);
  MarkValueModified(c);
  const uint16_t length = SettleParagraphDefinitionLength(pab);
  return AppendCDRecord(pab, kSigPabDefinition, length, &c->writer);
}

[[nodiscard]] plat::STATUS WriteReference(rtaction_info* c, const uint8_t* record, uint32_t length, uint16_t id) {
  uint8_t reference[4] = {};
  std::memcpy(reference, record, length < sizeof reference ? length : sizeof reference);
  WriteWord(reference + kPabRefId, id);
  MarkValueModified(c);
  return AppendCDRecord(reference, kSigPabReference, sizeof reference, &c->writer);
}

[[nodiscard]] plat::STATUS WriteHideLink(rtaction_info* c, uint16_t user_id) {
  uint8_t link[kHideLinkLength] = {uint8_t(kSigPabFormulaPair), uint8_t(kHideLinkLength)};
  WriteWord(link + pab_formula_pair::kFormulaId, c->hide_pab_id);
  WriteWord(link + pab_formula_pair::kUserId, user_id);
  return AppendCDRecord(link, kSigPabFormulaPair, kHideLinkLength, &c->writer);
}

// A reference after the hide formula was written: it points at the new form
// of its definition, and at the formula through a hide link.
[[nodiscard]] plat::STATUS HideAfterFormula(const uint8_t* record, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  uint16_t id = RecordWord(record, length, kPabRefId);
  if (RenumbersDefinitions(c)) {
    if (MatchesSavedDefinition(id, c)) {
      id = c->changed_pab_id ? c->changed_pab_id : uint16_t(id + c->max_pab_id);
    } else if (plat::STATUS status = WriteHiddenCopy(id, c, &id)) {
      return status;
    }
  }
  if (plat::STATUS status = WriteReference(c, record, length, id)) return status;
  out->length = 0;
  if (FormulaLength(c) > 0 && id != c->hide_pab_id) return WriteHideLink(c, id);
  return 0;
}

// A reference before any hide formula: the definition in force becomes a
// hidden definition of its own, followed by the formula.
[[nodiscard]] plat::STATUS HideBeforeFormula(const uint8_t* record, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  cdwriter_info& w = c->writer;
  const int level = w.table_level < 0 ? 0 : w.table_level >= kWriterLevels ? kWriterLevels - 1 : w.table_level;
  if (w.in_table[level]) {
    const int column = w.cell_column[level] < kCellPabColumns ? w.cell_column[level] : 0;
    std::memcpy(w.current_pab, w.cell_pabs[level].pab[column], kPabRecordSize);
  }
  // No ID left after the saved definitions: the edit fails before anything
  // is written, rather than reuse an ID by running round.
  uint16_t new_id = 0;
  if (!TakeIdAfterSaved(c, &new_id)) return kStatusBadStructure;
  SetHidden(w.current_pab, kPabRecordSize, FormulaLength(c) > 0);
  WriteWord(w.current_pab + kPabId, new_id);
  w.last_pab_id = new_id;
  c->hide_pab_id = new_id;
  MarkValueModified(c);
  if (plat::STATUS status = WriteCurrentPab(c)) return status;
  c->hide_old_pab_id = RecordWord(record, length, kPabRefId);
  if (FormulaLength(c) > 0)
    if (plat::STATUS status = WriteFormulaFor(c, new_id)) return status;
  if (plat::STATUS status = WriteReference(c, record, length, new_id)) return status;
  out->length = 0;
  return 0;
}

}  // namespace

[[nodiscard]] plat::STATUS SetHideFormula(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  if (s == kSigPabDefinition) return HideInDefinition(record, length, c, out);
  if (s == kSigHideFormula || s == kSigPabFormulaPair) {
    // The target's old hide formulas are replaced. On a part of the item the
    // target's paragraphs take new IDs, while paragraphs outside it may still
    // use the old ones: the formulas of those stay with them.
    if (!RenumbersDefinitions(c)) out->length = 0;
    return 0;
  }
  if (s != kSigPabReference) return 0;
  if (c->hide_written) return HideAfterFormula(record, length, c, out);
  if (RenumbersDefinitions(c)) return HideBeforeFormula(record, length, c, out);
  return 0;
}
