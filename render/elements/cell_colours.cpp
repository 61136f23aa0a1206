// The background colour of a table cell: its cell-colour record (plain or a
// gradient), its palette colour, or the colour style of its table.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "render/elements/table_internal.h"

namespace {

// Offsets count from the start of the record's data. The first colour takes bytes 2 to 7 and the
// second bytes 8 to 13, so a gradient needs at least 14 bytes.
constexpr uint32_t kColourAt = 2;     // the cell's colour in a cell-colour record
constexpr uint32_t kEndColourAt = 8;  // the gradient's end colour
constexpr uint32_t kColourValueSize = 6;
// This bit and the next belong to the flags byte of the cell record, not to the colour record.
constexpr uint8_t kGradient = 0x10;
constexpr uint8_t kGradientAcross = 0x40;

// A packed colour has red in its lowest byte, the reverse of "#rrggbb": 0x336699 has red 0x99,
// green 0x66 and blue 0x33.
uint32_t Red(uint32_t packed) { return packed & 0xFF; }
uint32_t Green(uint32_t packed) { return (packed >> 8) & 0xFF; }
uint32_t Blue(uint32_t packed) { return (packed >> 16) & 0xFF; }

// The colour a transparent cell colour stands for.
uint32_t BaseColour(render_info* c) {
  const uint16_t level = StateLevel(c->TableLevel);
  // In a nested table the base is the colour that CellBackground kept for the enclosing level.
  // When none was kept or it cannot be read, the page's colour below is used.
  if (c->TableLevel > 1) {
    const char* value = c->LevelBackgroundColours[level - 1];
    if (value[0] == '#' && std::strlen(value) >= 7) {
      char hex[7] = {};
      std::memcpy(hex, value + 1, 6);
      char* end = nullptr;
      const unsigned long rgb = std::strtoul(hex, &end, 16);
      // Accepted only when all six characters were read as a number. Red and blue then change
      // places: "#336699" is returned as 0x996633.
      if (end == hex + 6) return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    }
  }
  const KavelRTItem* item = c->RenderedItem;
  if (!item) return 0xFFFFFF;
  return RunPaperColour(c, item->EvalNoteHandle ? item->EvalNoteHandle : item->Handle);
}

std::string HexAttribute(uint32_t packed) {
  return " bgcolor=\"" + HexColour(uint8_t(Red(packed)), uint8_t(Green(packed)), uint8_t(Blue(packed))) + "\"";
}

std::string ColourRecordAttribute(const uint8_t* colour, uint32_t base) {
  return HexAttribute(ResolveColorRecord(colour, base));
}

std::string Css(const render_info* c, const uint8_t* colour, uint32_t base, bool transparent_form) {
  char text[32] = {};
  ColorToCSS(colour, text, transparent_form && (c->CSS3Features & genopt::CSS3Rgba), base);
  return text;
}

// Whether the gradient's text reads better on its end colour.
bool EndContrastsBetter(cdrecord_info* cell, const uint8_t* start, const uint8_t* end, uint32_t base) {
  // The first long enough colour record in the cell decides; without one, the font colour of the
  // last text record does. The walk ends at the next cell or table boundary, so text of other
  // cells has no say. The comparisons are strict, so a tie keeps the start colour.
  const cdrecord_info* text = nullptr;
  for (cdrecord_info* r = cell->next; r; r = r->next) {
    const uint16_t s = r->record_type;
    if (IsTableCellSignature(s) || IsTableBeginSignature(s) || IsTableEndSignature(s)) break;
    if (s == kSigColourMarker && r->record_length >= kColourAt + kColourValueSize) {
      const uint8_t* colour = r->data + kColourAt;
      return ColorRecordContrast(colour, start, base) < ColorRecordContrast(colour, end, base);
    }
    if (IsTextSignature(s)) text = r;
  }
  if (!text) return false;
  const uint8_t index = FontIdColor(RecordDword(text, kTextFont));
  // An index outside the palette counts as 0, which is black.
  const uint32_t packed = index < kPaletteSize ? PaletteColor(index) : 0;
  return ColorContrastWithRecord(packed, start, base) < ColorContrastWithRecord(packed, end, base);
}

// The end of the gradient that contrasts better with the text also becomes the plain colour, in
// the style and in the returned attribute, for viewers that show no gradient. The background-color
// must follow the background shorthand, which would otherwise reset it.
std::string GradientBackground(table_call& t, cdrecord_info* cell, const cdrecord_info* record,
                               std::string* style_out) {
  render_info* c = t.c;
  const uint32_t base = BaseColour(c);
  CountImprovement(c);
  const uint8_t* start = record->data + kColourAt;
  const uint8_t* end = record->data + kEndColourAt;
  const uint8_t* chosen = EndContrastsBetter(cell, start, end, base) ? end : start;
  const uint8_t flags = RecordByte(cell, table_cell::kFlags);
  const char* direction = !(flags & kGradientAcross) ? "to bottom" : c->ParagraphRTL ? "to left" : "to right";
  std::string style = "background:linear-gradient(";
  style += direction;
  style += ", " + Css(c, start, base, true) + ", " + Css(c, end, base, true) + "); background-color:";
  style += (ReadWord(chosen) & kColourOwnNone) ? std::string("transparent") : Css(c, chosen, base, false);
  style += ";";
  *style_out = style;
  return ColourRecordAttribute(chosen, base);
}

// Returns 0 when neither the pre-table record nor the side block gives a count; StyleColour then
// finds no last column, since column + 1 is at least 1.
uint16_t TableColumnCount(cdrecord_info* cell) {
  if (const cdrecord_info* pretable = CellPreTable(cell)) return RecordByte(pretable, table_extension::kColumns);
  const cdrecord_info* begin = CellTableBegin(cell);
  const auto* counts = begin ? static_cast<const table_side_block*>(SideBlockOf(begin)) : nullptr;
  return counts ? counts->columns : 0;
}

// Colour 1 or 2 of the table's colour style, or false when it has none.
bool StyleColour(cdrecord_info* cell, const cdrecord_info* pretable, uint32_t* packed) {
  const cdrecord_info* begin = CellTableBegin(cell);
  const uint16_t style = RecordWord(begin, table_begin::kFlags) & table_begin::kColourStyleBits;
  if (!style || !pretable) return false;
  const int row = RecordByte(cell, table_cell::kRow);
  const int column = RecordByte(cell, table_cell::kColumn);
  const bool last = column + 1 == TableColumnCount(cell);
  bool first;
  // The full mask is compared first, since the bit tests below would take it for a single pattern.
  // Rows and columns count from 0, so alternation gives the first colour to the second, the fourth
  // and so on.
  if (style == table_begin::kColourStyleBits) first = true;
  else if (style & table_begin::kAlternatingRows) first = row % 2 == 1;
  else if (style & table_begin::kAlternatingColumns) first = column % 2 == 1;
  else if (style & table_begin::kLeftTop) first = row == 0 || column == 0;
  else if (style & table_begin::kLeft) first = column == 0;
  else if (style & table_begin::kTop) first = row == 0;
  else if (style & table_begin::kRightTop) first = row == 0 || last;
  else if (style & table_begin::kRight) first = last;
  else first = false;
  *packed = RecordDword(pretable, first ? table_extension::kBodyColour : table_extension::kTableColour) & 0xFFFFFF;
  return true;
}

}  // namespace

// The cell's colour record goes first, then its palette colour, then the table's colour style; a
// palette index of 0 means no colour and falls through to the style. With write false the caller
// just gets the attribute text, and neither the output nor the kept level colour changes.
void CellBackground(table_call& t, cdrecord_info* cell, const cdrecord_info* record, bool write,
                    std::string* attribute) {
  render_info* c = t.c;
  const bool epub = c->OptionFlagsE & genopt::EPubOutput;
  std::string out, style;
  char text[64];
  const uint16_t index = RecordWord(cell, table_cell::kBackground);
  uint32_t packed = 0;
  if (record && record->record_length >= kColourAt + kColourValueSize) {
    const uint32_t base = BaseColour(c);
    // All three conditions must hold; a record too short for an end colour is shown in its start
    // colour alone.
    const bool gradient = (RecordByte(cell, table_cell::kFlags) & kGradient) &&
                          (c->CSS3Features & genopt::CSS3Gradients) &&
                          record->record_length >= kEndColourAt + kColourValueSize;
    if (gradient)
      out = GradientBackground(t, cell, record, &style);
    else if (epub)
      style = "background:" + Css(c, record->data + kColourAt, base, false) + ";";
    else
      out = ColourRecordAttribute(record->data + kColourAt, base);
  } else if (index >= 1 && index < kPaletteSize) {
    const uint32_t colour = PaletteColor(index);
    // Reorders the packed bytes for the hex text: 0x0000FF, which is pure red, becomes 0xFF0000
    // and prints as "#ff0000".
    const unsigned rgb = (Red(colour) << 16) | (Green(colour) << 8) | Blue(colour);
    if (epub) {
      std::snprintf(text, sizeof text, "background:#%06x;", rgb);
      style = text;
    } else {
      std::snprintf(text, sizeof text, " bgcolor='#%06x'", rgb);
      out = text;
    }
  } else if (StyleColour(cell, CellPreTable(cell) ? CellPreTable(cell) : t.pretable, &packed)) {
    if (epub) {
      std::snprintf(text, sizeof text, "background:rgb(%d,%d,%d);", int(Red(packed)), int(Green(packed)),
                    int(Blue(packed)));
      style = text;
    } else {
      out = HexAttribute(packed);
    }
  }
  if (attribute) *attribute = out;
  if (!write) return;
  StyleAdd(c, style.c_str());
  Out(c, out.c_str());
  // Entry 0 is the page's: a table opened for a range inside a table keeps nothing.
  if (c->TableLevel == 0) return;
  const uint16_t level = StateLevel(c->TableLevel);
  // Cleared before the test below, so that a cell without a colour attribute does not pass the
  // previous cell's colour on to tables nested in it.
  c->LevelBackgroundColours[level][0] = '\0';
  if (out.empty()) return;
  // Keep "#rrggbb" of the attribute for cells of tables nested in this one.
  const size_t hash = out.find('#');
  if (hash != std::string::npos) {
    // The precision of 7 stops after "#rrggbb" and leaves the attribute's closing quote out, which
    // gives BaseColour the form it reads.
    std::snprintf(c->LevelBackgroundColours[level], sizeof c->LevelBackgroundColours[level], "%.7s",
                  out.c_str() + hash);
  }
}
