// The table builder's parts: the table's own paragraph definition and its
// extension records, the cells, and the state they share for one table.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/types.h"

class RAZAviZiredod;
struct SessionGlobals;
struct rtaction_info;

namespace construct_detail {

inline constexpr uint32_t kTableWorkSize = 4096;

struct TableBuild {
  rtaction_info* context;
  RAZAviZiredod* session;
  SessionGlobals* globals;
  const char* options;       // the table option text, or null
  uint16_t columns;
  uint16_t rows;
  uint8_t* work;             // 4,096-byte block for records under construction
  int level;                 // writer's table level before the table begins
  uint16_t left_margin;      // twips
  bool own_pab;              // the table has its own paragraph definition
  uint16_t cell_pab_base;    // cell definitions take base + column + 1
  std::string_view formula;  // the compiled hide-when formula given (may be empty)
  bool hide_formula;         // the table's definitions are hidden by it
  bool automatic_width;      // the begin record's fit flag
  uint8_t border_byte;       // border kinds and widths of every cell
  uint16_t border_word;
};

// The paragraph definition IDs in use: the larger of the writer's last ID
// and the largest of the item's loaded definitions.
uint16_t LastParagraphId(TableBuild& t);
// The table's own paragraph definition (with its hide-when record and the
// reference to it) when the options ask for one; sets own_pab and the base of
// the cell definitions.
[[nodiscard]] plat::STATUS WriteTableParagraph(TableBuild& t);
// The extension records in their BEGIN/END group: extension, tabs, border,
// border image and HTML attributes. Failures do not stop the table.
[[nodiscard]] plat::STATUS WriteTableExtension(TableBuild& t);
// The "CellBorder=" codes of the options as a border byte and width word.
void ReadCellBorders(TableBuild& t);
// Every cell of every row; the status that ends the table, else the status
// of the last write.
[[nodiscard]] plat::STATUS WriteTableCells(TableBuild& t);
// The hide-when record of a definition, when a formula waits.
[[nodiscard]] plat::STATUS WriteHideRecord(TableBuild& t, uint16_t pab_id);
// Writes a record of the work block with its length word, rounded up to even
// for the writer.
[[nodiscard]] plat::STATUS WriteWorkRecord(TableBuild& t, uint16_t signature);

}  // namespace construct_detail
