// Walks over the stored item (not the loaded list) that work on a record
// window: Remove's removal of referenced objects, and the search for the
// merged cell that covers a cell.
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "platform/composite.h"
#include "platform/item.h"
#include "richtext/engine/action.h"
#include "richtext/engine/record_window.h"
#include "richtext/records/records.h"
#include "copy/copy.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

inline constexpr uint16_t kNotRichText = 20026;

// 0 to walk the stored items, 546 when there are none, 257 (with the
// writer's detail 20026) when the item is not rich text.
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

[[nodiscard]] plat::STATUS LocateSpannedCellCallback(void* context, const char* record, uint16_t signature,
                                       uint32_t length) {
  auto* c = static_cast<rtaction_info*>(context);
  ++c->walked_records;
  if (c->walked_records < c->record_mark) return 0;
  const auto* r = reinterpret_cast<const uint8_t*>(record);
  if (IsTableEndSignature(signature) && c->walked_records > c->record_mark) return kStatusBadInput;
  if (!IsTableCellSignature(signature)) return 0;
  const int row = RecordByte(r, length, table_cell::kRow);
  const int column = RecordByte(r, length, table_cell::kColumn);
  // The answer goes back in the request's numbers: 3 and 4 the sought
  // cell's row and column, 1 and 2 those of the merged cell covering it.
  int32_t& sought_row = c->number3;
  int32_t& sought_column = c->number4;
  if (c->walked_records == c->record_mark) {
    sought_row = row + 1;
    sought_column = column + 1;
  }
  const int row_span = RecordByte(r, length, table_cell::kRowSpan);
  const int column_span = RecordByte(r, length, table_cell::kColumnSpan);
  if (row_span <= 1 && column_span <= 1) return 0;
  const int16_t row16 = int16_t(sought_row), column16 = int16_t(sought_column);
  const bool covers = row16 >= int16_t(row + 2 - row_span) && row16 <= int16_t(row + 1) &&
                      column16 >= int16_t(column + 2 - column_span) && column16 <= int16_t(column + 1);
  if (!covers || !sought_row) return 0;
  int32_t& merged_row = c->number1;
  int32_t& merged_column = c->number2;
  merged_row = row + 1;
  merged_column = column + 1;
  return kStatusBadInput;
}

}  // namespace

[[nodiscard]] plat::STATUS WalkItemRecordWindow(KavelRTChunk* chunk, rtaction_info* c) {
  chunk->Status = 0;
  plat::STATUS status = CheckStoredItem(c);
  if (status == kStatusNotFound) return 0;
  if (status) return status;
  c->walked_records = 0;
  status = plat::CompositeEnumerateItems(c->note_handle, chunk->Item->FieldName, RemoveWindowRecordCallback, c);
  return status == kStatusNotFound || status == kStatusRecordSkipped ? 0 : status;
}

[[nodiscard]] plat::STATUS LocateSpannedCell(uint16_t record_number, rtaction_info* c) {
  c->walked_records = 0;
  c->record_mark = record_number;
  c->number1 = c->number2 = c->number3 = c->number4 = 0;
  c->writer.error_detail = 0;
  plat::STATUS status = CheckStoredItem(c);
  if (status == kStatusNotFound) return 0;
  if (status) return status;
  status = plat::CompositeEnumerateItems(c->note_handle, c->chunk->Item->FieldName,
                                         LocateSpannedCellCallback, c);
  if (status == kStatusNotFound || (status == kStatusBadInput && !c->writer.error_detail)) return 0;
  return status;
}
