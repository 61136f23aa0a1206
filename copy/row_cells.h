// The records of a row that AppendRow copies from a template row of the same
// table: which template records survive, the cell texts that replace each
// cell's first text, and the cell options with their records.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;

// What the row rules make of one template record.
enum class RowRecord : uint8_t {
  kWrite,    // the record copier writes it by its own rules
  kDrop,     // left out of the new row
  kWritten,  // written here, in its changed form
};

// The rules of AppendRow's row copy for one template record inside the
// record window: paragraph definitions are left out, a merged cell refuses
// the row (257, the writer's error word 20017); with the cell texts (number
// 3 is 0) a cell keeps its first paragraph, reference and text only, the text
// replaced by the column's option text, and the cell options change the cell
// record and add their records. The status of the last write, else 0.
[[nodiscard]] plat::STATUS ApplyRowCellRules(const uint8_t* record, uint16_t signature, uint32_t length,
                               rtaction_info* context, RowRecord* outcome);

// AppendRow's copy with the cell texts: the rules armed at its start, before
// the row's first cell; and at its end, the last cell closed (a cell whose
// template holds no text gets its column's text and options there).
void StartRowCells(rtaction_info* context);
[[nodiscard]] plat::STATUS FinishRowCells(rtaction_info* context);

// After the cell's first paragraph reference, written by the copier's own
// rules: the empty text that opens the cell in the item's default text
// format (row copies with the cell texts; else nothing is written).
[[nodiscard]] plat::STATUS FollowRowReference(rtaction_info* context);
