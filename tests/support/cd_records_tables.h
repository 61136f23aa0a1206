// Builders for table records the shared builders lack.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/cd_records.h"
#include "tests/support/cd_records_render.h"

namespace testsupport {

// Data flags (87, byte header): the count of flag words at 2, the element
// type at 4 (131: paragraph references), four zero bytes, the words from 10.
Bytes DataFlagsRecord(uint16_t element_type, const std::vector<uint32_t>& words);

// A pre-table record (0xFFFB) with the column sizing bits of columns 0-31
// and 32-63 at 10 and 14.
Bytes PreTableRecordWithSizing(uint8_t columns, uint32_t low_bits, uint32_t high_bits);

// A pre-table record (0xFFFB, 44 bytes) with every field the renderer reads.
struct PreTable {
  uint32_t flags = 0;          // 0x1 fit with margins, 0x40 fit to window, 0x80 show tabs...
  uint8_t rows = 1;
  uint8_t columns = 1;
  uint32_t sizing_low = 0;     // fixed-width bits of columns 0-31
  uint32_t sizing_high = 0;    // and 32-63
  uint8_t display = 0;         // 0 basic, 1 click, 4 tabbed, 5 programmable, 8 captions
  uint16_t min_row_height = 0; // twips
  uint32_t colour1 = 0;        // 0x00BBGGRR
  uint32_t colour2 = 0;
  uint16_t border_colour_flags = 0;  // bit 0: the inner border colour is used
  uint8_t border_red = 0, border_green = 0, border_blue = 0;
};
Bytes PreTableRecord(const PreTable& pre);

// The HTML attributes of a cell (0xFF7B, laid out as the table's 0xFF7A of
// cd_records_render.h); and either with the extra text's length word set to
// `extra_length` (a lie when it differs from the text's size).
Bytes CellHtmlAttributesRecord(const HtmlAttributes& a);
Bytes HtmlAttributesRecordWithExtraLength(const HtmlAttributes& a, uint16_t extra_length, bool cell);

// A row label (0xFFE3, 140 bytes): the text from 4 (cut to 127), the kind at
// 138 (2: a tab label).
Bytes RowLabelRecord(const std::string& text, uint16_t kind = 2);
// A tab-properties record (0xFF5C, 62 bytes) with the tab font at 48 and
// its colour value at 56.
Bytes TabPropertiesRecord(FontId font, uint16_t colour_flags = 0, uint8_t red = 0, uint8_t green = 0,
                          uint8_t blue = 0);

// A colour value: flags (0x1 RGB, 0x4 transparent, 0x8 light grey), red,
// green, blue.
struct ColourValue {
  uint16_t flags = 1;
  uint8_t red = 0, green = 0, blue = 0;
};
// A cell-colour record (211): the colour at 2, with a gradient's end colour at 8.
Bytes CellColourRecord(ColourValue colour);
Bytes CellGradientRecord(ColourValue start, ColourValue end);
// A colour record (210): a text colour at 2.
Bytes TextColourRecord(ColourValue colour);

// The HTML begin (0xFFCC) and end (0xFFCD) of pass-through text.
Bytes PassthruBeginRecord();
Bytes PassthruEndRecord();
// A computed-text hotspot (0xFFA9, kind 1, flags 0x40010) holding the
// formula compiled from `formula`.
Bytes ComputedTextRecord(const std::string& formula);

}  // namespace testsupport
