// Fixup's table structure repair: cells and ends of the wrong table form,
// table headers that no cell follows, stray cells, ends and tab labels.
// Every record this repair drops counts once in the session's repair count.
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_insert.h"
#include "richtext/engine/action_properties.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

void Drop(rtaction_info* c, ReemitRecord* out) {
  out->length = 0;
  ++c->session->Globals->PropertyTruth;
}

// The begin of the table the cell or end at the node belongs to: the cell's
// own note of it, else the nearest unclosed table begin before it.
const cdrecord_info* OwnTableBegin(const cdrecord_info* node) {
  if (!node) return nullptr;
  const cell_side_block* side = CellSideBlockOf(node);
  if (side && side->table_begin) return side->table_begin;
  int depth = 0;
  for (const cdrecord_info* n = node->prev; n; n = n->prev) {
    if (IsTableEndSignature(n->record_type)) ++depth;
    if (!IsTableBeginSignature(n->record_type)) continue;
    if (depth == 0) return n;
    --depth;
  }
  return nullptr;
}

// A cell or end whose own table began in the other form.
bool OfTheOtherForm(uint16_t s, const rtaction_info* c) {
  const cdrecord_info* begin = OwnTableBegin(c->node);
  if (!begin) return false;
  const bool plain = s == kSigTableCell || s == kSigTableEnd;
  return begin->record_type == (plain ? kSigNestedTableBegin : kSigTableBegin);
}

bool IsParagraphRecord(uint16_t s) { return s == kSigParagraph || s == kSigPabDefinition || s == kSigPabReference; }

// A table header with no cell after it: dropped up to the table end, or up
// to the paragraph that follows it. True when the record was settled here.
bool DropHeaderWithoutCells(rtaction_info* c, ReemitRecord* out) {
  for (const cdrecord_info* n = c->node ? c->node->next : nullptr; n; n = n->next) {
    if (IsTableCellSignature(n->record_type)) return false;
    if (IsTableEndSignature(n->record_type)) {
      Drop(c, out);
      c->skip_through = n->record_number;
      return true;
    }
    if (IsParagraphRecord(n->record_type)) {
      Drop(c, out);
      if (n->record_number > 1) c->skip_through = n->record_number - 1;
      return true;
    }
  }
  return false;
}

bool IsHeaderEnd(const uint8_t* r, uint16_t s, uint32_t length) {
  return s == kSigEnd && BegunSignature(r, length) == kSigPreTable;
}

bool IsFirstCell(const uint8_t* r, uint32_t length) {
  return RecordByte(r, length, table_cell::kRow) == 0 && RecordByte(r, length, table_cell::kColumn) == 0;
}

void CheckCell(const uint8_t* r, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  const int32_t d = c->table_depth;
  if (d <= 0) return Drop(c, out);
  if (d >= kWriterLevels || c->writer.in_table[d]) return;
  if (c->writer.awaiting_first_cell[d] && !IsFirstCell(r, length)) Drop(c, out);
}

// Tab labels that do not follow the table extension, with the borders and
// header ends after them.
void DropStrayTabLabels(rtaction_info* c, ReemitRecord* out) {
  Drop(c, out);
  for (const cdrecord_info* n = c->node ? c->node->next : nullptr; n; n = n->next) {
    const bool header_end = IsHeaderEnd(n->data, n->record_type, n->record_length);
    if (n->record_type != kSigBorder && !header_end) break;
    c->skip_through = n->record_number;
  }
}

}  // namespace

[[nodiscard]] plat::STATUS PerformTableFixup(const uint8_t* r, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  if (s == kSigTableBegin || s == kSigPreTable || (s == kSigBegin && BegunSignature(r, length) == kSigPreTable))
    return 0;
  if ((IsTableCellSignature(s) || IsTableEndSignature(s)) && OfTheOtherForm(s, c)) {
    Drop(c, out);
    return 0;
  }
  if ((IsHeaderEnd(r, s, length) || s == kSigTabs) && DropHeaderWithoutCells(c, out)) return 0;
  if (IsTableCellSignature(s)) {
    CheckCell(r, length, c, out);
  } else if (IsTableEndSignature(s) && c->orphan_table_end) {
    c->orphan_table_end = 0;
    Drop(c, out);
  } else if (s == kSigTabs && c->table_depth > 0) {
    const cdrecord_info* previous = c->node ? c->node->prev : nullptr;
    if (!previous || previous->record_type != kSigPreTable) DropStrayTabLabels(c, out);
  }
  return 0;
}
