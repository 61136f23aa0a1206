// The attributes of a cell's start tag: width, alignment, borders, colours,
// spans, padding and height, with the style declarations collected in the
// style buffer and written last.
#include <charconv>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "render/elements/table_internal.h"
#include "session/session.h"

namespace {

// Multiplies before dividing, because dividing first would lose every part of an inch. The
// fraction is cut off: 1000 twips give 96000 / 1440 = 66 pixels.
uint32_t PixelsOf(uint32_t twips) { return twips * 96 / 1440; }

// Appends the value as "%<width>.<precision>f" writes it, without the cost
// of a format string: the same digits, padded with blanks on the left.
void AppendFixed(std::string& text, double value, int precision, size_t width) {
  // The largest double has 309 digits before the point, so there is also room for a sign, the
  // point and the few decimals asked for here. A failed conversion has length 0 and leaves blanks
  // alone.
  char digits[400];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
  const size_t length = result.ec == std::errc() ? size_t(result.ptr - digits) : 0;
  if (length < width) text.append(width - length, ' ');
  text.append(digits, length);
}

// The number's decimal digits appended to the text.
void AppendNumber(std::string& text, unsigned number) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  text.append(digits, result.ptr);
}

// Holds the width in both forms, and WriteWidth picks one. When known is false, ReadCellRecords
// takes the pixels from the cell's first paragraph definition, if there is one.
struct cell_width {
  uint32_t pixels = 0;
  double percent = 0;
  bool known = true;
};

bool FitFlag(const cdrecord_info* begin, const cdrecord_info* pretable) {
  return (RecordWord(begin, table_begin::kFlags) & table_begin::kFitWidth) ||
         (RecordDword(pretable, table_extension::kFlags) & table_extension::kFit);
}

// Starts from the cell's own edges; for a cell over several columns it then replaces one of the
// two forms by the sum of the rendered column widths. Edges 0 and 2880 with a left border of 1
// give 192 - 1 = 191 pixels, and in a table 5760 wide 2880 * 100 / 5760 = 50 percent.
cell_width CellWidth(render_info* c, uint16_t level, cdrecord_info* cell, const cell_borders& b,
                     const cdrecord_info* begin, const cdrecord_info* pretable) {
  cell_width w;
  const int left = RecordWord(cell, table_cell::kLeft), right = RecordWord(cell, table_cell::kRight);
  const uint32_t span = right > left ? uint32_t(right - left) : 0;
  w.pixels = PixelsOf(span);
  // Subtracted only where the border is narrower than the cell, as the unsigned difference would
  // otherwise wrap to a huge width.
  if (b.left < w.pixels) w.pixels -= b.left;
  const uint16_t table_width = static_cast<uint16_t>(c->LevelTableWidth[level]);
  if (c->LevelFitToWindow[level])
    w.percent = table_width ? span * 100.0 / table_width
                            : RecordWord(cell, table_cell::kWidthShare) * 100.0 / kMaxTableWidth;
  const int columns = RecordByte(cell, table_cell::kColumnSpan);
  const int column = RecordByte(cell, table_cell::kColumn);
  // A cell of one column keeps the width of its own edges, which counts as known even when it is
  // 0.
  if (columns < 2) return w;
  const uint16_t* widths = c->Session->Globals->table_render_widths[level];
  // The column comes from the record, so its range is tested before it indexes the widths.
  if (column >= kMaxColumns || widths[column] == 0) {
    w.known = false;
    return w;
  }
  const bool percent = FitFlag(begin, pretable);
  double percent_sum = 0;
  uint32_t twips = 0;
  // The cell's column is taken as the last of its span, so the sum runs to the left: column 3 with
  // a span of 2 adds the widths of columns 3 and 2. The test of i ends a span that reaches past
  // column 0.
  for (int i = column; i > column - columns && i >= 0; --i) {
    twips += widths[i];
    if (table_width) percent_sum += widths[i] * 100.0 / table_width;
  }
  // The form not replaced still holds the value of the cell's own edges. With a table width of 0
  // the percentage sum stays 0, which makes the width unknown.
  if (percent) {
    w.percent = percent_sum;
    w.known = percent_sum != 0;
  } else {
    w.pixels = PixelsOf(twips);
    w.known = twips != 0;
  }
  return w;
}

// The right edge of the cell that holds a record, found backwards at its table level.
int HoldingCellRight(const cdrecord_info* record) {
  // Counts the nested tables whose end was passed on the way back and whose begin is still to
  // come; their cells are skipped. A begin met at depth 0 opens the table around the record, so no
  // cell holds it and the result is -1.
  int depth = 0;
  for (const cdrecord_info* r = record->prev; r; r = r->prev) {
    const uint16_t s = r->record_type;
    if (IsTableEndSignature(s)) ++depth;
    else if (IsTableBeginSignature(s) && depth-- == 0) return -1;
    else if (depth == 0 && IsTableCellSignature(s)) return RecordWord(r, table_cell::kRight);
  }
  return -1;
}

// Uses the distance between the margins when the right one lies beyond the left, else the distance
// to the holding cell's right edge: left margin 1440, right margin 0 and an edge at 4320 give 2880
// twips, or 192 pixels. Without a holding cell the result is one inch, 96 pixels.
uint32_t DefinitionWidth(const cdrecord_info* def) {
  const int left = RecordWord(def, kPabLeftMargin), right = RecordWord(def, kPabRightMargin);
  if (left < right) return PixelsOf(uint32_t(right - left));
  const int edge = HoldingCellRight(def);
  if (edge < 0) return 96;
  return edge > left ? PixelsOf(uint32_t(edge - left)) : 0;
}

// The cell's first paragraph definition (its alignment, and its width when
// the cell's is not known), then its id, name, class, title and extra attributes.
[[nodiscard]] uint16_t ReadCellRecords(table_call& t, const cell_content& content, cell_width* w,
                                       int* justification, bool* record_id) {
  render_info* c = t.c;
  if (const cdrecord_info* def = content.definition) {
    *justification = RecordWord(def, 6);
    // The percentage is left as it was, so WriteWidth can still prefer it to these pixels.
    if (!w->known) {
      w->pixels = DefinitionWidth(def);
      w->known = true;
    }
  }
  const cdrecord_info* attributes = content.attributes;
  if (!attributes) return 0;
  *record_id = ReadHTMLTexts(attributes).length[kHtmlId] != 0;
  CatchUpMainCursor(c);
  std::string style;
  const uint16_t status = WriteIdNameAttributes(attributes->data, c, nullptr, &style);
  StyleAdd(c, style.c_str());
  return status;
}

// The cell's vertical alignment as a style declaration and as an attribute.
struct vertical_align {
  const char* style;
  const char* attribute;
};

// Bottom wins when both bits are set, and neither bit means top. The entries are static, so the
// returned reference stays valid.
const vertical_align& VerticalAlign(uint8_t flags) {
  static const vertical_align kBottom{"vertical-align:bottom;", " valign='bottom'"};
  static const vertical_align kMiddle{"vertical-align:middle;", " valign='middle'"};
  static const vertical_align kTop{"vertical-align:top;", " valign='top'"};
  return (flags & table_cell::kBottom) ? kBottom : (flags & table_cell::kCentred) ? kMiddle : kTop;
}

// Reads one bit per column from two dwords: column 40 is bit 8 of the second. The split keeps each
// shift below 32, and a column from 64 on counts as not fixed.
bool ColumnFixed(const cdrecord_info* pretable, int column) {
  if (column < 32) return RecordDword(pretable, table_extension::kColumnSizing) & (1u << column);
  if (column < 64) return RecordDword(pretable, table_extension::kColumnSizing + 4) & (1u << (column - 32));
  return false;
}

// Writes a percentage when the level fits the window, the column is not fixed and the percentage
// is above 0, else pixels. A book gets a style declaration instead of an attribute.
void WriteWidth(table_call& t, uint16_t level, cdrecord_info* cell, const cell_width& w,
                const cdrecord_info* pretable) {
  render_info* c = t.c;
  if (HasKey(t.other, "width=")) return;
  if ((c->OptionFlagsD & genopt::SparseTable) && !(c->OptionFlagsD & genopt::SparseTableWidth)) return;
  const bool percent = c->LevelFitToWindow[level] &&
                       !ColumnFixed(pretable, RecordByte(cell, table_cell::kColumn)) && w.percent > 0;
  // "<before><percent, whole><after>", built in the call's scratch text.
  auto percent_text = [&](const char* before, const char* after) {
    // The text lives in the call's scratch buffer, so the returned pointer holds only until that
    // buffer is used again. The number is rounded and at least two characters wide: 33.3 becomes
    // "33" and 5 becomes " 5".
    std::string& text = t.scratch;
    text = before;
    AppendFixed(text, w.percent, 0, 2);
    text += after;
    return text.c_str();
  };
  if (c->OptionFlagsE & genopt::EPubOutput) {
    if (percent)
      StyleAdd(c, percent_text("width:", "%;"));
    else
      StyleAddNumber(c, "width:", w.pixels, "px;");
  } else if (percent) {
    Out(c, percent_text(" width='", "%'"));
  } else {
    OutNumber(c, " width='", w.pixels, "'");
  }
}

// A groove, a ridge or a border colour of the table's own cannot be said with the plain border
// attribute, so these cells take the CSS branches of both border writers.
bool HasCSSBorders(cdrecord_info* cell, const cdrecord_info* pretable) {
  const uint16_t flags = RecordWord(CellTableBegin(cell), table_begin::kFlags);
  return (flags & (table_begin::kBordersGrooved | table_begin::kBordersRidged)) ||
         (RecordWord(pretable, table_extension::kCellBorderColour) & 1);
}

// Ridged is tested first and wins when both flags are set.
const char* BorderStyle(cdrecord_info* cell) {
  const uint16_t flags = RecordWord(CellTableBegin(cell), table_begin::kFlags);
  return (flags & table_begin::kBordersRidged) ? "ridge" : (flags & table_begin::kBordersGrooved) ? "groove" : "solid";
}

// Bit 0 of the word tells whether a colour is set; its three components follow the word.
std::string BorderColour(const cdrecord_info* pretable) {
  if (!(RecordWord(pretable, table_extension::kCellBorderColour) & 1)) return "black";
  return HexColour(RecordByte(pretable, table_extension::kCellBorderColour + 2),
                   RecordByte(pretable, table_extension::kCellBorderColour + 3),
                   RecordByte(pretable, table_extension::kCellBorderColour + 4));
}

// A book's table has no cellpadding attribute: its cells say no padding.
std::string FormatPadding(int16_t vertical, int16_t horizontal, bool epub) {
  if (!horizontal && !vertical) return epub ? "padding:0;" : "";
  std::string text = "padding: ";
  // Twips become inches with four decimals, so 144 gives 0.1000. The vertical value goes first
  // because two values in CSS padding mean top and bottom, then left and right.
  AppendFixed(text, vertical / 1440.0, 4, 6);
  text += "in ";
  AppendFixed(text, horizontal / 1440.0, 4, 6);
  text += "in; ";
  return text;
}

// The padding of the level's cells, formatted again only when the spacing
// differs from the one formatted last.
const std::string& Padding(table_call& t, uint16_t level) {
  const render_info* c = t.c;
  const int16_t vertical = c->LevelCellSpacingV[level], horizontal = c->LevelCellSpacingH[level];
  const bool epub = c->OptionFlagsE & genopt::EPubOutput;
  auto& kept = t.padding;
  // The book flag belongs to the comparison because zero spacing gives a declaration in a book and
  // an empty text elsewhere.
  if (!kept.known || kept.vertical != vertical || kept.horizontal != horizontal || kept.epub != epub) {
    kept.text = FormatPadding(vertical, horizontal, epub);
    kept.vertical = vertical;
    kept.horizontal = horizontal;
    kept.epub = epub;
    kept.known = true;
  }
  return kept.text;
}

// Appends a border's value: "<width>px <style> <colour><end>".
void AppendBorder(std::string& text, unsigned width, const char* style, const std::string& colour,
                  const char* end) {
  AppendNumber(text, width);
  text += "px ";
  text += style;
  text += ' ';
  text += colour;
  text += end;
}

struct background_image {
  std::string style, attribute;
};

// The left border's width stands for all four sides. Cells with CSS borders also get the picture's
// attribute and their padding here; the others get just the border, as an attribute with standard
// font tags and as a declaration without them.
void WriteOneBorder(table_call& t, uint16_t level, cdrecord_info* cell, const cell_borders& b,
                    const background_image& image, const cdrecord_info* pretable) {
  render_info* c = t.c;
  const bool tabbed = c->LevelRowDisplay[level] == kRowDisplayTabbed;
  if (HasCSSBorders(cell, pretable)) {
    Out(c, image.attribute.c_str());
    StyleAdd(c, Padding(t, level).c_str());
    if (b.left == 0)
      StyleAdd(c, "border:none;");
    else if (tabbed && (c->CSS3Features & genopt::CSS3Rgba))
      StyleAdd(c, "border:2px groove rgba(0,0,0,0.8);border-left:2px groove rgba(240,240,240,0.6);"
                  "border-top:2px groove rgba(240,240,240,0.6);");
    else if (tabbed)
      StyleAdd(c, "border:2px groove black;");
    else {
      std::string border = "border:";
      AppendBorder(border, b.left, BorderStyle(cell), BorderColour(pretable), ";");
      StyleAdd(c, border.c_str());
    }
    return;
  }
  if (c->OptionFlagsA & genopt::StandardFontTags) {
    OutNumber(c, " border=\"", b.left, "\"");
  } else if (b.left) {
    StyleAddNumber(c, "border:", b.left, "px solid black;");
  } else {
    StyleAdd(c, "border:none;");
  }
}

void WriteSideBorders(table_call& t, uint16_t level, cdrecord_info* cell, const cell_borders& b,
                      const cdrecord_info* pretable) {
  render_info* c = t.c;
  // An HTML parser ignores a second class attribute, so a cell that already has one gets no border
  // class here.
  if (!(c->OptionFlagsA & genopt::CSSBorders) || (c->OptionFlagsD & genopt::SparseTable) ||
      c->LevelAllBordersZero[level] || HasKey(t.other, "class="))
    return;
  if (HasCSSBorders(cell, pretable)) {
    StyleAdd(c, Padding(t, level).c_str());
    const char* style = BorderStyle(cell);
    const std::string colour = BorderColour(pretable);
    std::string& css = t.scratch;
    css.clear();
    auto side = [&](const char* name, uint16_t width) {
      css += name;
      css += ": ";
      if (width)
        AppendBorder(css, width, style, colour, "; ");
      else
        css += "none; ";
    };
    // Four equal widths shrink to one declaration, such as "border: 1px solid black;", while any
    // difference writes all four sides, with "none" for a width of 0.
    if (b.top == b.right && b.top == b.bottom && b.top == b.left) {
      side("border", b.top);
    } else {
      side("border-top", b.top);
      side("border-left", b.left);
      side("border-right", b.right);
      side("border-bottom", b.bottom);
    }
    if (!css.empty() && css.back() == ' ') css.pop_back();
    StyleAdd(c, css.c_str());
    return;
  }
  char key[5];
  BorderClassKey(b, key);
  const int found = FindBorderClass(c, key);
  if (found >= 0 && !(c->OptionFlagsB & genopt::MoveStylesInline)) {
    char attribute[] = " class='brdr....'";
    // The dots start at offset 12, after the 8 characters up to the opening quote and the 4 of
    // "brdr". The key covers exactly the four dots, so the closing quote stays.
    std::memcpy(attribute + 12, key, 4);
    Out(c, attribute);
    return;
  }
  // Inline, and for a combination the head had no room for: the
  // declarations themselves, so no class names a rule the head lacks.
  std::string declarations =
      found >= 0 ? BorderClassDeclarations(c->BorderClassTexts[found]) : BorderDeclarations(b);
  // Without the semicolon the next declaration added would run into this one.
  if (!declarations.empty() && declarations.back() != ';') declarations += ';';
  StyleAdd(c, declarations.c_str());
}

void WriteStyleAttribute(table_call& t) {
  render_info* c = t.c;
  const char* style = StyleText(c);
  if (!style[0]) return;
  std::string& out = t.scratch;
  out = " style=\"";
  out += c->InlineStyleOpen ? c->InlineStyleOpen : "";
  // Copies stretches of plain characters whole and escapes the double quote, which would end the
  // attribute, and "<". The opening and closing texts around the style are added as they are.
  for (const char* p = style; *p;) {
    const size_t plain = std::strcspn(p, "\"<");
    out.append(p, plain);
    p += plain;
    if (!*p) break;
    out += *p == '"' ? "&quot;" : "&lt;";
    ++p;
  }
  out += c->InlineStyleClose ? c->InlineStyleClose : "";
  out += "\"";
  Out(c, out.c_str());
  // Emptied so that these declarations do not turn up again in the next style attribute.
  StyleClear(c);
}

// The flags byte of the first cell of the cell's row.
uint8_t RowFirstCellFlags(render_info* c, cdrecord_info* cell) {
  // Goes back cell by cell until the row number changes; the first cell of a row gets its own
  // flags back.
  cdrecord_info* first = cell;
  const uint8_t row = RecordByte(cell, table_cell::kRow);
  for (cdrecord_info* r = PreviousCellRecord(c, cell, 0); IsCell(r); r = PreviousCellRecord(c, r, 0)) {
    if (RecordByte(r, table_cell::kRow) != row) break;
    first = r;
  }
  return RecordByte(first, table_cell::kFlags);
}

}  // namespace

uint16_t WriteCellAttributes(table_call& t, cdrecord_info* cell, const cell_content& content, bool scope_written) {
  render_info* c = t.c;
  const uint16_t level = StateLevel(c->TableLevel);
  cdrecord_info* begin = CellTableBegin(cell);
  const cdrecord_info* pretable = CellPreTable(cell) ? CellPreTable(cell) : t.pretable;
  const cell_borders b = ResolvedCellBorders(c, cell);
  cell_width w = CellWidth(c, level, cell, b, begin, pretable);
  int justification = 0;
  bool record_id = false;
  uint16_t status = ReadCellRecords(t, content, &w, &justification, &record_id);
  if (status) return status;
  CatchUpMainCursor(c);
  const uint8_t flags = RecordByte(cell, table_cell::kFlags);
  StyleAdd(c, VerticalAlign(flags).style);
  WriteWidth(t, level, cell, w, pretable);
  WriteDataTableAttributes(t, cell, record_id, scope_written);
  background_image image;
  if (!(c->OptionFlagsA & genopt::StandardFontTags)) {
    status = PrepareCellBackgroundImage(c, content.background_image, &image.style, &image.attribute);
    if (status) t.status = status;
  }
  // The cell's picture shows whatever its borders.
  StyleAdd(c, image.style.c_str());
  // A border mode of -1 selects borders side by side, unless the row display is tabbed.
  if (c->LevelRowDisplay[level] == kRowDisplayTabbed || c->LevelBorderMode[level] != -1)
    WriteOneBorder(t, level, cell, b, image, pretable);
  else
    WriteSideBorders(t, level, cell, b, pretable);
  const bool sparse = c->OptionFlagsD & genopt::SparseTable;
  if (!HasKey(t.other, "align=") && !sparse && !(c->OptionFlagsA & genopt::ForceParagraphs)) {
    static const char* const kAlign[] = {nullptr, " align='right'", " align='justify'", " align='center'"};
    // The range test keeps the null entry 0 and values above 3 from being written; such cells get
    // no align attribute.
    if (justification >= 1 && justification <= 3) Out(c, kAlign[justification]);
  }
  if (!HasKey(t.other, "bgcolor=") && !sparse) CellBackground(t, cell, content.colour, true, nullptr);
  // The style holds the alignment already; a book's HTML has no valign.
  if (RecordByte(cell, table_cell::kColumn) != 0 && !HasKey(t.other, "valign=") && !sparse &&
      !(c->OptionFlagsE & genopt::EPubOutput) && RowFirstCellFlags(c, cell) != flags)
    Out(c, VerticalAlign(flags).attribute);
  const uint8_t column_span = RecordByte(cell, table_cell::kColumnSpan);
  const uint8_t row_span = RecordByte(cell, table_cell::kRowSpan);
  if (column_span > 1) OutNumber(c, " colspan='", column_span, "'");
  if (row_span > 1) {
    OutNumber(c, " rowspan='", row_span, "'");
    // Marks the whole table level as soon as one of its cells spans rows.
    c->LevelResumePending[level] = 1;
  }
  // The CSS branches of the border writers add the padding themselves, so adding it for those
  // cells here would repeat it.
  if (!HasCSSBorders(cell, pretable)) StyleAdd(c, Padding(t, level).c_str());
  const uint16_t height = RecordWord(pretable, table_extension::kMinRowHeight);
  // Takes 95 percent of the height and cuts it to whole pixels: 1440 twips give 1368, then 91.2,
  // written as 91.
  if (height) StyleAddNumber(c, "height:", unsigned(height * 95.0 / 100.0 * 96.0 / 1440.0), "px;");
  WriteStyleAttribute(t);
  return 0;
}
