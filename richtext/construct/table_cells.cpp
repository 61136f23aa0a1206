// The cells of a new table: the cell records with their borders, colours and
// alignment, the first row's cell paragraph definitions, and each cell's
// text, row settings, background and HTML attributes.
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/colour_spec.h"
#include "richtext/construct/construction.h"
#include "richtext/construct/element_attributes.h"
#include "richtext/construct/font_spec.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/table_build.h"
#include "richtext/construct/table_records.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "richtext/construct/font_runs.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

namespace tc = table_cell;

// Writes the cells of a table row by row, each as a cell record, a paragraph, a paragraph
// reference and then its contents. WriteTableCells tracks the column edges and hands each Cell to
// WriteCell, which gives the first row's cells their paragraph definitions as well. TableBuild
// carries the borders, the width mode and the definition base, so ReadCellBorders and the table's
// begin record must come first. The text colour and font travel from ReadCellOptions to
// WriteCellText through the session globals and the item's text template, so a cell's record has
// to be written before its text.
constexpr uint32_t kShareScale = 28800;
constexpr uint16_t kCellInset = 40;
constexpr uint16_t kCellPabFlagsSet = 0x0086;
constexpr uint16_t kCellPabFlagsDropped = 0x1400;
constexpr uint16_t kPabHiddenByFormula = 0x0800;
constexpr uint16_t kCellPabFlags2 = 0x0440;
constexpr uint32_t kPabCopied = 70;
constexpr uint32_t kRowHeightLength = 4;

uint16_t ClampWord(uint32_t value) { return value > 0xFFFF ? 0xFFFF : uint16_t(value); }

// A side's code of "CellBorder=": a digit as it is, S 1, D 2, N 0; anything
// else `otherwise`.
uint8_t SideCode(char c, uint8_t otherwise) {
  if (c >= '0' && c <= '9') return uint8_t(c - '0');
  if (c == 'S' || c == 's') return 1;
  if (c == 'D' || c == 'd') return 2;
  if (c == 'N' || c == 'n') return 0;
  return otherwise;
}

// The border kind of a code: single and double as they are, none for 0, and
// the created single border for the other digits.
uint8_t BorderKind(uint8_t code) { return code <= 2 ? code : 1; }

struct Cell {
  int row;
  int column;
  uint32_t left;
  uint32_t right;
  const char* options;   // the column's option text, or null
  // Depends on the column alone: cells of later rows refer to the definition written for the same
  // column in the first row.
  uint16_t pab_id;
};

// The share of the column in a table of automatic width. A table without a
// total width shares by the sum of its columns (none at all: no share).
uint16_t WidthShare(TableBuild& t, int column) {
  if (!t.automatic_width) return 0;
  uint32_t total = t.globals->table_width;
  // Without a stated total the columns share their own sum, so the shares add up to the scale
  // apart from rounding down.
  if (!total)
    for (int i = 0; i < t.columns; ++i) total += TableColumnWidth(t.globals, i);
  if (!total) return 0;
  // A column of 1,440 in a total of 5,760 gets 1,440 * 28,800 / 5,760 = 7,200. The product is
  // taken in 64 bits because a wide column would overflow 32, and the result is clamped to the
  // record's 16-bit field.
  return ClampWord(uint32_t(uint64_t(TableColumnWidth(t.globals, column)) * kShareScale / total));
}

void ReadCellOptions(TableBuild& t, const Cell& cell, uint8_t* record) {
  SessionGlobals* g = t.globals;
  PropertyReader reader(t.session, cell.options);
  uint16_t index = 0;
  uint32_t rgb = 0;
  const char* colour = reader.Value("CellColor=");
  // ParseColor returns 0 on success. A missing or refused colour goes to the other branch, which
  // clears the "used" bit as well as the index.
  if (colour && !ParseColor(colour, reader.client_preference(), &index, &rgb, nullptr)) {
    g->ColorIndex = index;
    g->ColorRGB = rgb;
    PutWord(record, tc::kBackground, index);
    record[tc::kFlags] |= tc::kBackgroundUsed;
  } else {
    PutWord(record, tc::kBackground, 0);
    record[tc::kFlags] &= uint8_t(~tc::kBackgroundUsed);
  }
  // Cleared for each cell with options, or the text colour of the previous cell would carry over.
  // Cells without options skip this function, but their empty text does not use the colour.
  g->pending_colour = 0;
  g->text_colour_flags = 0;
  if (const char* font = reader.Value("TextFont=")) {
    const std::string spec = font;
    FontSpec specs[2];
    FontSpecGiven given[2];
    KavelRTItem* item = t.context->chunk->Item;
    const FontFaceList faces = ItemFontFaces(item);
    if (!ParseFontSpec(spec.c_str(), nullptr, &faces, specs, given)) {
      // The font is changed in the item's shared header, starting from the font already there.
      // WriteCellText picks it up from that header, and it stays for later cells until another
      // "TextFont=" changes it.
      uint8_t* header = item->Backend->TextTemplate;
      uint32_t font_id = GetDword(header, 4);
      ApplyFontSpec(&font_id, &g->pending_colour, &g->text_colour_flags, &specs[0], &given[0]);
      PutDword(header, 4, font_id);
    }
  }
  const char* align = reader.Value("VertAlign=");
  // Only the start of the word counts, and any other word adds neither bit to the flags the cell
  // was created with.
  if (StartsNoCase(align, "Center")) record[tc::kFlags] |= tc::kCentred;
  else if (StartsNoCase(align, "Bottom")) record[tc::kFlags] |= tc::kBottom;
}

[[nodiscard]] plat::STATUS WriteCellRecord(TableBuild& t, const Cell& cell) {
  uint8_t record[tc::kLength] = {};
  // A table begun at writer level 0 is an outermost one; its cells take a different signature from
  // those of a table inside another.
  const uint16_t signature = t.level == 0 ? kSigTableCell : kSigNestedTableCell;
  record[0] = uint8_t(signature);
  record[1] = uint8_t(tc::kLength);
  // Row and column are single bytes here. CreateTable's limits of 255 rows and 64 columns keep
  // both indexes in range.
  record[tc::kRow] = uint8_t(cell.row);
  record[tc::kColumn] = uint8_t(cell.column);
  PutWord(record, tc::kLeft, ClampWord(cell.left));
  PutWord(record, tc::kRight, ClampWord(cell.right));
  PutWord(record, tc::kWidthShare, WidthShare(t, cell.column));
  record[tc::kBorders] = t.border_byte;
  record[tc::kFlags] = tc::kCreatedFlags;
  PutWord(record, tc::kBorderWidths, t.border_word);
  record[tc::kRowSpan] = 1;
  record[tc::kColumnSpan] = 1;
  // Must follow the defaults above, because the options change the flags byte and the background
  // that are already in the record.
  if (cell.options) ReadCellOptions(t, cell, record);
  return AppendCDRecord(record, signature, sizeof record, &t.context->writer);
}

// The first row's paragraph definition of a column: the definition in force
// with its margins moved inside the cell.
[[nodiscard]] plat::STATUS WriteCellParagraph(TableBuild& t, const Cell& cell) {
  alignas(4) CDPABDEFEXT pab;
  std::memset(&pab, 0, sizeof pab);
  // Only the leading part of the definition in force is copied; the rest of the structure keeps
  // the zeros set above.
  std::memcpy(&pab, t.context->writer.current_pab, kPabCopied);
  const uint32_t inside = cell.left + kCellInset;
  // Both margins move by the same amount so that the indent between them survives. With the cell's
  // left edge at 1,440 the inner edge is 1,480; a left margin of 1,440 and a first line at 1,080
  // shift by 400, to 1,840 and 1,480.
  if (pab.LeftMargin < inside) {
    const uint32_t smaller = pab.LeftMargin < pab.FirstLineLeftMargin ? pab.LeftMargin : pab.FirstLineLeftMargin;
    const uint32_t shift = inside - smaller;
    pab.LeftMargin = ClampWord(pab.LeftMargin + shift);
    pab.FirstLineLeftMargin = ClampWord(pab.FirstLineLeftMargin + shift);
  }
  // Covers the case where the left margin was already inside the cell but the first line still
  // hangs out of it.
  if (pab.FirstLineLeftMargin < inside) pab.FirstLineLeftMargin = ClampWord(inside);
  // Guards the unsigned subtraction: an edge of 40 or less would otherwise wrap to a huge margin.
  // An edge at 2,880 gives 2,840.
  pab.RightMargin = cell.right > kCellInset ? ClampWord(cell.right - kCellInset) : 0;
  pab.Flags = uint16_t((pab.Flags | kCellPabFlagsSet) & ~kCellPabFlagsDropped);
  if (t.hide_formula) pab.Flags = uint16_t(pab.Flags | kPabHiddenByFormula);
  pab.Flags2 = kCellPabFlags2;
  pab.RightMarginPercent = 100;
  pab.PABID = cell.pab_id;
  // The header says the length written, whatever the copied one said; an
  // odd length is rounded up to a whole word.
  uint16_t length = SettleParagraphDefinitionLength(reinterpret_cast<uint8_t*>(&pab));
  if (length & 1u) pab.Length = ++length;
  plat::STATUS status = AppendCDRecord(&pab, kSigPabDefinition, length, &t.context->writer);
  if (status) return status;
  return WriteHideRecord(t, cell.pab_id);
}

// Options without any "=" are taken as the text itself: "Total" gives "Total", while
// "CellColor=red" alone gives an empty text.
std::string CellText(TableBuild& t, const char* options) {
  PropertyReader reader(t.session, options);
  if (const char* text = reader.Value("Text=")) return text;
  return std::strchr(options, '=') ? std::string() : std::string(options);
}

[[nodiscard]] plat::STATUS WriteCellText(TableBuild& t, const char* options) {
  cdwriter_info* writer = &t.context->writer;
  const uint8_t* header = t.context->chunk->Item->Backend->TextTemplate;
  const std::string text = CellText(t, options);
  // The length passed on is 16 bits wide, so longer text is cut at 65,520 bytes instead of
  // wrapping to a small count.
  const uint16_t length = uint16_t(text.size() > 0xFFF0 ? 0xFFF0 : text.size());
  const uint32_t rgb = t.globals->pending_colour;
  // A pending colour of 0 means no colour record, so text in black is written plain. Any other
  // colour needs the group below, which ties the marker to this text.
  if (!rgb) return AppendCDText(text.data(), length, header, writer);
  if (plat::STATUS status = AppendCDBegin(kSigText, 0, writer)) return status;
  if (plat::STATUS status = AppendCDText(text.data(), length, header, writer)) return status;
  if (plat::STATUS status = AppendCDMarkerRecord(kSigColourMarker, rgb, t.globals->text_colour_flags, writer))
    return status;
  return AppendCDEnd(kSigText, 0, writer);
}

[[nodiscard]] plat::STATUS WriteRowSettings(TableBuild& t, PropertyReader& reader) {
  plat::STATUS status = 0;
  if (const char* height = reader.Value("RowHeight=")) {
    uint8_t record[kRowHeightLength] = {uint8_t(kSigRowHeight), uint8_t(kRowHeightLength)};
    PutWord(record, 2, InchesToTwipsWord(height));
    status = AppendCDRecord(record, kSigRowHeight, sizeof record, &t.context->writer);
  }
  static const struct {
    const char* key;
    uint16_t kind;
  } kLabels[] = {{"TabLabel=", row_label::kTabLabel}, {"RowName=", row_label::kRowName}};
  for (const auto& l : kLabels)
    if (const char* label = reader.Value(l.key))
      status = WriteRowLabelRecord(label, row_label::kTextMax, l.kind, &t.context->writer);
  // Holds the status of the last record written, or 0 when no row option is present; a label that
  // succeeds hides an earlier failure.
  return status;
}

[[nodiscard]] plat::STATUS WriteCellAttributes(TableBuild& t, const char* options) {
  return WriteHtmlAttributeRecord(t.session, kSigCellHtmlAttributes, "Cell", options, &t.context->writer);
}

// What follows the cell's paragraph reference; the status of the last write.
[[nodiscard]] plat::STATUS WriteCellContents(TableBuild& t, const Cell& cell) {
  if (!cell.options)
    return AppendCDText("", 0, t.context->chunk->Item->Backend->TextTemplate, &t.context->writer);
  plat::STATUS status = WriteCellText(t, cell.options);
  PropertyReader reader(t.session, cell.options);
  // Row height and labels apply to the whole row, so only the options of the first column are
  // asked for them.
  if (cell.column == 0) status = WriteRowSettings(t, reader);
  if (const char* image = reader.Value("BackgroundImage=")) {
    const std::string name = image;
    if (!name.empty()) status = ImportImage(3, 19, name.c_str(), cell.options, 1, t.context);
  }
  uint16_t index = 0, flags = 0;
  uint32_t rgb = 0;
  const char* colour = reader.Value("CellColor=");
  // The cell record took only the colour's index from this option. The full RGB value goes into a
  // record of its own, and black, being 0, writes none.
  if (colour && !ParseColor(colour, reader.client_preference(), &index, &rgb, &flags) && rgb)
    status = AppendCDMarkerRecord(uint8_t(kSigCellColour), rgb, flags, &t.context->writer);
  if (FindNoCase(cell.options, "CellHTML")) status = WriteCellAttributes(t, cell.options);
  return status;
}

const char* ColumnOptions(TableBuild& t, int column) {
  // Columns past the layout's range have no option text, and an empty text counts as none, so such
  // cells get an empty text run. The options belong to the column, so every row repeats them.
  const char* options = column < kTableLayoutColumns ? t.globals->CellTexts[column] : nullptr;
  return options && *options ? options : nullptr;
}

// One cell; `fatal` tells that its status ends the table.
[[nodiscard]] plat::STATUS WriteCell(TableBuild& t, const Cell& cell, bool* fatal) {
  // The writes up to the paragraph reference form the cell's structure, and a failure there ends
  // the table. A failure in the contents does not, and the remaining cells are still written.
  cdwriter_info* writer = &t.context->writer;
  *fatal = true;
  if (plat::STATUS status = WriteCellRecord(t, cell)) return status;
  if (plat::STATUS status = AppendCDRecord(t.context->paragraph_record, kSigParagraph, 2, writer)) return status;
  if (cell.row == 0)
    if (plat::STATUS status = WriteCellParagraph(t, cell)) return status;
  uint8_t reference[4] = {uint8_t(kSigPabReference), 4};
  PutWord(reference, 2, cell.pab_id);
  if (plat::STATUS status = AppendCDRecord(reference, kSigPabReference, sizeof reference, writer)) return status;
  *fatal = false;
  return WriteCellContents(t, cell);
}

}  // namespace

namespace construct_detail {

void ReadCellBorders(TableBuild& t) {
  t.border_byte = tc::kCreatedBorders;
  t.border_word = tc::kCreatedWidths;
  PropertyReader reader(t.session, t.options);
  const char* value = reader.Value("CellBorder=");
  if (!value) return;
  uint8_t codes[4];
  const size_t length = std::strlen(value);
  // An empty "CellBorder=" value turns all four sides off, unlike a missing one, which keeps the
  // created borders.
  codes[0] = length ? SideCode(value[0], 0) : 0;
  // A short value repeats its last side, and an unknown letter takes the code of the side before
  // it: "SD" becomes 1, 2, 2, 2.
  for (size_t side = 1; side < 4; ++side)
    codes[side] = side < length ? SideCode(value[side], codes[side - 1]) : codes[side - 1];
  // Third side in the lowest bits, then the fourth, the first and the second.
  static const int kOrder[4] = {2, 3, 0, 1};
  t.border_byte = 0;
  t.border_word = 0;
  for (int slot = 0; slot < 4; ++slot) {
    // For "SD" the slots receive 2, 2, 1, 2, giving byte 0x9A and word 0x2122. A digit above 2
    // counts as a single border in the byte but keeps its own value in the word, so 5 gives kind 1
    // and width 5.
    const uint8_t code = codes[kOrder[slot]];
    t.border_byte = uint8_t(t.border_byte | BorderKind(code) << (2 * slot));
    t.border_word = uint16_t(t.border_word | (code & 0xF) << (4 * slot));
  }
}

[[nodiscard]] plat::STATUS WriteTableCells(TableBuild& t) {
  plat::STATUS status = 0;
  for (int row = 0; row < t.rows; ++row) {
    // Each row starts again at the table's margin, and each cell begins where the last one ended:
    // margin 1,440 with widths 1,440 and 2,880 gives cells 1,440 to 2,880 and 2,880 to 5,760.
    uint32_t left = t.left_margin;
    for (int column = 0; column < t.columns; ++column) {
      const uint32_t right = left + TableColumnWidth(t.globals, column);
      const Cell cell{row, column, left, right, ColumnOptions(t, column),
                      uint16_t(t.cell_pab_base + column + 1)};
      bool fatal = false;
      status = WriteCell(t, cell, &fatal);
      if (fatal && status) return status;
      left = right;
    }
  }
  return status;
}

}  // namespace construct_detail
