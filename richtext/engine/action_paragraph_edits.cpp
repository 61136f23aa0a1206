// ChangeParagraph on the records of a target: matching paragraph
// definitions are changed; on a part of the item they get IDs of their own
// and their old forms are kept, so that paragraphs outside the target keep
// their look, and references inside the target follow the new IDs.
#include <cstring>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_edits.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_insert.h"
#include "richtext/records/records.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

int WriterLevel(const rtaction_info* c) {
  const int level = c->writer.table_level;
  return level < 0 ? 0 : level >= kWriterLevels ? kWriterLevels - 1 : level;
}

// Only a part of the item: changed definitions get IDs of their own.
bool RenumbersDefinitions(const rtaction_info* c) { return c->chunk->LastLevelType != CHUNK_EVERYTHING; }

uint16_t SavedId(const rtaction_info* c, uint32_t index) { return uint16_t(c->max_pab_id + index + 2); }

// The definition in force under a new ID, its old form kept; false with
// *status set when the old form could not be kept.
bool RenumberCurrent(rtaction_info* c, plat::STATUS* status) {
  const int index = SaveParagraphCopy(c, c->writer.current_pab, kPabRecordSize, status);
  if (index < 0) return false;
  c->changed_pab_id = SavedId(c, uint32_t(index));
  WriteWord(c->writer.current_pab + kPabId, c->changed_pab_id);
  return true;
}

void ChangeCurrent(rtaction_info* c) {
  uint8_t* pab = c->writer.current_pab;
  ApplyParagraphChange(c, pab);
  WriteWord(pab + kRecordLengthField, uint16_t(kPabRecordSize));
  WriteWord(c->writer.current_pab_ref + kPabRefId, ReadWord(pab + kPabId));
  MarkItemModified(c);
}

[[nodiscard]] plat::STATUS ChangeDefinition(const uint8_t* record, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  uint8_t* pab = c->writer.current_pab;
  std::memset(pab, 0, kPabRecordSize);
  std::memcpy(pab, record, length < kPabRecordSize ? length : kPabRecordSize);
  if (!ParagraphChangeMatches(c, pab)) return 0;
  plat::STATUS status = 0;
  if (RenumbersDefinitions(c) && !RenumberCurrent(c, &status)) return status;
  ChangeCurrent(c);
  auto* copy = static_cast<uint8_t*>(TARNO_ALLOC(c->session, kPabRecordSize, 0));
  if (!copy) return kStatusOutOfMemory;
  std::memcpy(copy, pab, kPabRecordSize);
  out->data = copy;
  out->replacement = copy;
  out->length = kPabRecordSize;
  return 0;
}

int FindSavedId(const rtaction_info* c, uint16_t id) {
  const SessionGlobals* g = c->session->Globals;
  for (uint32_t i = 0; i < g->saved_pab_count; ++i)
    if (g->saved_pabs[i] && ReadWord(reinterpret_cast<const uint8_t*>(g->saved_pabs[i]) + kPabId) == id) return int(i);
  return -1;
}

// Outside tables, the definition a reference names is the last one of its
// ID before it, which need not be the last definition made: that one is
// taken into the definition in force when there is one.
void TakeNamedDefinition(rtaction_info* c, uint16_t id) {
  for (const cdrecord_info* n = c->node ? c->node->prev : nullptr; n; n = n->prev) {
    if (n->record_type != kSigPabDefinition || RecordWord(n->data, n->record_length, kPabId) != id) continue;
    uint8_t* pab = c->writer.current_pab;
    const uint32_t kept = n->record_length < kPabRecordSize ? n->record_length : kPabRecordSize;
    std::memset(pab, 0, kPabRecordSize);
    std::memcpy(pab, n->data, kept);
    WriteWord(pab + kRecordLengthField, uint16_t(kept));
    return;
  }
}

// A reference inside the target to a definition from before it: the
// definition it names (in a table, the column's) is written again under a
// new ID, changed when it matches, and the reference points at it.
[[nodiscard]] plat::STATUS ChangeReference(const uint8_t* record, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  const uint16_t old_id = RecordWord(record, length, kPabRefId);
  if (length < kPabRefLength) return 0;
  uint16_t new_id = old_id;
  const int found = FindSavedId(c, old_id);
  plat::STATUS status = 0;
  if (found >= 0) {
    new_id = SavedId(c, uint32_t(found));
  } else {
    const int level = WriterLevel(c);
    uint8_t* pab = c->writer.current_pab;
    if (c->writer.in_table[level]) {
      const int column = c->writer.cell_column[level];
      if (column < kCellPabColumns) std::memcpy(pab, c->writer.cell_pabs[level].pab[column], kPabRecordSize);
    } else {
      TakeNamedDefinition(c, old_id);
    }
    if (!RenumberCurrent(c, &status)) return status;
    if (ParagraphChangeMatches(c, pab)) ChangeCurrent(c);
    new_id = ReadWord(pab + kPabId);
    uint8_t written[kPabRecordSize];
    std::memcpy(written, pab, kPabRecordSize);
    const uint16_t own = SettleParagraphDefinitionLength(written);
    status = AppendCDRecord(written, kSigPabDefinition, own, &c->writer);
    if (status) return status;
  }
  if (new_id == old_id) return 0;
  auto* copy = static_cast<uint8_t*>(TARNO_ALLOC(c->session, length, 0));
  if (!copy) return kStatusOutOfMemory;
  std::memcpy(copy, record, length);
  WriteWord(copy + kPabRefId, new_id);
  WriteWord(c->writer.current_pab_ref + kPabRefId, new_id);
  out->data = copy;
  out->replacement = copy;
  MarkItemModified(c);
  return 0;
}

}  // namespace

bool ParagraphChangeMatches(const rtaction_info* c, const uint8_t* pab) {
  const pabstring_info* p = &c->paragraph_change;
  return ParagraphDefinitionsMatch(reinterpret_cast<const CDPABDEFEXT*>(pab), &p->definitions[1], p->list_set[1],
                                   p->list_clear[1], p->markers[1]) != 0;
}

void ApplyParagraphChange(rtaction_info* c, uint8_t* pab) {
  pabstring_info* p = &c->paragraph_change;
  AdjustParagraphDefinition(reinterpret_cast<CDPABDEFEXT*>(pab), &p->definitions[0], p->flags_set, p->flags_clear,
                            p->flags2_set, p->flags2_clear, p->flags3_set, p->flags3_clear, p->list_set[0],
                            p->list_clear[0], p->shift_left_offset, p->shift_right_offset, p->shift_left_percent,
                            p->shift_right_percent, p->markers[0], uint32_t(c->implied_properties), 0);
}

int SaveParagraphCopy(rtaction_info* c, const uint8_t* pab, uint32_t length, plat::STATUS* status) {
  // Entry i stands for the ID max_pab_id + i + 2 (one more where the caller
  // counts after the append): an entry whose ID would not fit the 16-bit
  // IDs of the records is refused, with the item left as it was.
  if (uint32_t(c->max_pab_id) + c->session->Globals->saved_pab_count + 3 > kLargestPabId) {
    *status = kStatusListFull;
    return -1;
  }
  auto* copy = static_cast<char*>(TARNO_ALLOC(c->session, kPabRecordSize, 1));
  if (!copy) {
    *status = kStatusOutOfMemory;
    return -1;
  }
  std::memcpy(copy, pab, length < kPabRecordSize ? length : kPabRecordSize);
  const int index = AppendSavedParagraph(c->session, copy);
  if (index < 0) {
    TARNO_FREE(c->session, copy);
    *status = kStatusOutOfMemory;
  }
  return index;
}

bool TakeIdAfterSaved(rtaction_info* c, uint16_t* id) {
  FindLargestPABID(c);
  const uint32_t saved = c->session->Globals->saved_pab_count;
  if (uint32_t(c->max_pab_id) + saved + 2 > kLargestPabId) return false;
  uint16_t next = 0;
  if (!TakeNextParagraphId(c, &next)) return false;  // never: the check above leaves room
  *id = uint16_t(next + saved + 1);
  return true;
}

[[nodiscard]] plat::STATUS PerformChangeParagraph(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                                    ReemitRecord* out) {
  if (IsTableCellSignature(signature)) {
    const int level = WriterLevel(c);
    c->writer.cell_column[level] = RecordByte(record, length, table_cell::kColumn);
    c->writer.cell_row[level] = RecordByte(record, length, table_cell::kRow);
    return 0;
  }
  if (signature == kSigPabDefinition) return ChangeDefinition(record, length, c, out);
  if (signature == kSigPabReference && RenumbersDefinitions(c)) return ChangeReference(record, length, c, out);
  return 0;
}
