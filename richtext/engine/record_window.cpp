// Walks that work on a window of the item's records: Remove's removal of
// the objects they refer to, and the search for the merged cell that covers
// a cell.
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "platform/item.h"
#include "richtext/engine/action.h"
#include "richtext/engine/record_window.h"
#include "richtext/records/records.h"
#include "copy/copy.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

inline constexpr uint16_t kNotRichText = 20026;

// 0 when the note holds the item as rich text, 546 when it holds none, 257
// (with the writer's detail 20026) when the item is not rich text.
[[nodiscard]] plat::STATUS CheckStoredItem(rtaction_info* c) {
  KavelRTItem* item = c->chunk->Item;
  c->database_handle = item->DatabaseHandle;
  c->note_handle = item->Handle;
  const uint16_t type = GetItemDataType(item->Handle, item->FieldName);
  if (type == 0) return kStatusNotFound;
  if (type != plat::TYPE_COMPOSITE) {
    c->writer.error_detail = kNotRichText;
    return kStatusBadInput;
  }
  return 0;
}

// The answer of one cell at or after the sought one: 3 and 4 of the
// request's numbers the sought cell's row and column, 1 and 2 those of the
// merged cell covering it; true once the covering cell is found.
bool NoteSpannedCell(const cdrecord_info* node, uint32_t walked, rtaction_info* c) {
  const uint8_t* r = node->data;
  const uint32_t length = node->record_length;
  const int row = RecordByte(r, length, table_cell::kRow);
  const int column = RecordByte(r, length, table_cell::kColumn);
  int32_t& sought_row = c->number3;
  int32_t& sought_column = c->number4;
  if (walked == c->record_mark) {
    sought_row = row + 1;
    sought_column = column + 1;
  }
  const int row_span = RecordByte(r, length, table_cell::kRowSpan);
  const int column_span = RecordByte(r, length, table_cell::kColumnSpan);
  if (row_span <= 1 && column_span <= 1) return false;
  const int16_t row16 = int16_t(sought_row), column16 = int16_t(sought_column);
  const bool covers = row16 >= int16_t(row + 2 - row_span) && row16 <= int16_t(row + 1) &&
                      column16 >= int16_t(column + 2 - column_span) && column16 <= int16_t(column + 1);
  if (!covers || !sought_row) return false;
  c->number1 = row + 1;
  c->number2 = column + 1;
  return true;
}

}  // namespace

void PrepareRecordWindowRemoval(KavelRTChunk* chunk, rtaction_info* c) {
  chunk->Status = 0;
  (void)CheckStoredItem(c);  // an item that is not rich text is told by the walk after the edit
}

[[nodiscard]] plat::STATUS WalkItemRecordWindow(KavelRTChunk* chunk, rtaction_info* c,
                                                const rtbody_info* removed_from) {
  const plat::STATUS status = CheckStoredItem(c);
  if (status && status != kStatusNotFound) return status;
  // The window numbers the loaded records, which hold what the note does not
  // yet hold while the item caches its edits.
  return RemoveObjectsOfRecords(chunk->Item, removed_from, c->window_first, c->window_last);
}

[[nodiscard]] plat::STATUS LocateSpannedCell(uint32_t record_number, rtaction_info* c) {
  c->walked_records = 0;
  c->record_mark = record_number;
  c->number1 = c->number2 = c->number3 = c->number4 = 0;
  c->writer.error_detail = 0;
  const plat::STATUS status = CheckStoredItem(c);
  if (status && status != kStatusNotFound) return status;
  // The record numbers are those of the loaded records, which hold what the
  // note does not yet hold while the item caches its edits.
  const rtbody_info* list = c->chunk->Item->Backend ? c->chunk->Item->Backend->records : nullptr;
  for (const cdrecord_info* node = list ? list->first_record : nullptr; node && node->record_length;
       node = node->next) {
    const uint32_t walked = ++c->walked_records;
    if (walked < record_number) continue;
    if (IsTableEndSignature(node->record_type) && walked > record_number) break;
    if (IsTableCellSignature(node->record_type) && NoteSpannedCell(node, walked, c)) break;
  }
  return 0;
}
