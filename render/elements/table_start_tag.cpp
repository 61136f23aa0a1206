// The table's start tag: the alignment wrapper, the table element with its
// ids, width, borders, spacing, direction and style, the caption and the
// column group.
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "render/elements/table_internal.h"
#include "session/session.h"

namespace {

// Twentieths of a point to pixels at 96 per inch, so 15 twips make one pixel: 1440 gives 96, and
// 100 gives 6 because the division drops the remainder.
uint16_t PixelsOf(uint32_t twips) { return static_cast<uint16_t>(twips * 96 / 1440); }

// Does nothing unless IsElementOpen reports the closing tag, so callers may name an element that
// is not open.
void CloseTopElement(render_info* c, const char* closing) {
  if (IsElementOpen(c, 0, closing, 1)) CloseOpenElementsNoText(c, 0, closing, 1, 1, 0, 0, 0);
}

// Opens the alignment div, if one is needed, before the table tag. With both flag bits set
// (0x1020) a book is centred but other HTML goes right; the right bit alone gives a book no
// wrapper.
void WriteWrapper(render_info* c, uint16_t level, uint16_t flags) {
  const bool epub = c->OptionFlagsE & genopt::EPubOutput;
  const bool right = flags & 0x0020;
  const bool centred = flags & 0x1000;
  // Cleared before the early return, so that a level used by an earlier table does not keep that
  // table's mark.
  c->LevelTableDiv[level] = 0;
  const char* div = nullptr;
  if (centred && (epub || !right))
    div = epub ? "<div style='margin-left:auto;margin-right:auto;width: 94%;'>" : "<div align='center'>";
  else if (right && !epub)
    div = "<div align='right'>";
  if (!div) return;
  // An open div and then an open paragraph are closed first, so the new wrapper is not nested
  // inside them.
  CloseTopElement(c, "</div>");
  CloseTopElement(c, "</p>");
  Out(c, div);
  PushOpenElement(c, 0, "</div>");
  c->LevelTableDiv[level] = 1;
}

// Record types that bound a backward search from a table begin. Anything beyond them belongs to
// other content, so its attributes or border must not be taken for this table.
bool StopsWalkBack(const cdrecord_info* r) {
  const uint16_t s = r->record_type;
  return s == kSigPreTable || s == kSigPabReference || IsTextSignature(s) ||
         IsTableBeginSignature(s) || IsTableCellSignature(s) || IsTableEndSignature(s);
}

// The HTML-attributes, border and pre-table records before the table begin
// that this call has not met.
[[nodiscard]] uint16_t FindGroupRecords(table_call& t, cdrecord_info* begin) {
  // The walk goes backwards and fills only empty fields, so the record nearest the table begin
  // wins and one already met by the caller is kept.
  if (!t.attributes || !t.border) {
    for (cdrecord_info* r = begin->prev; r; r = r->prev) {
      if (StopsWalkBack(r)) {
        // A pre-table record both ends the walk and is a result of it.
        if (r->record_type == kSigPreTable && !t.pretable) t.pretable = r;
        break;
      }
      if (r->record_type == kSigHtmlAttributes && !t.attributes) {
        // The record is noted only after its attributes were taken, so a failing status leaves
        // t.attributes null.
        const uint16_t status = TakeTableAttributes(t, r);
        if (status) return status;
        t.attributes = r;
      } else if (r->record_type == kSigBorder && !t.border) {
        t.border = r;
        CountImprovement(t.c);
      }
    }
  }
  // The walk above is skipped when attributes and border are both known, so the pre-table record
  // needs its own search with the same stopping types.
  if (!t.pretable) {
    for (cdrecord_info* r = begin->prev; r; r = r->prev) {
      if (!StopsWalkBack(r)) continue;
      if (r->record_type == kSigPreTable) t.pretable = r;
      break;
    }
  }
  return 0;
}

// Normalises one stored declaration so that others can follow it: "color:red  " becomes
// "color:red;". Text made only of blanks adds nothing. The length is explicit, so the text needs
// no terminator.
void AddStyleDeclaration(render_info* c, const char* text, uint16_t length) {
  std::string style(text, length);
  while (!style.empty() && style.back() == ' ') style.pop_back();
  if (style.empty()) return;
  if (style.back() != ';') style += ';';
  StyleAdd(c, style.c_str());
}

// id, name, class and title of the HTML-attributes record; its style into
// the style buffer. True when an id was written.
bool WriteNamedAttributes(render_info* c, const cdrecord_info* record, bool id_written,
                          bool class_written, bool with_style) {
  // The text pointers come with lengths, and each use below passes both.
  const html_texts h = ReadHTMLTexts(record);
  if (h.length[kHtmlId] && !id_written) {
    // Tables may store one id twice, and a page holds an id once.
    const std::string id = UniqueRunId(c, std::string(h.text[kHtmlId], h.length[kHtmlId]));
    Out(c, " id='");
    OutEscaped(c, id.data(), id.size());
    Out(c, "'");
    id_written = true;
  }
  static const struct { int index; const char* name; } kNamed[] = {
      {kHtmlName, " name='"}, {kHtmlClass, " class='"}};
  for (const auto& n : kNamed) {
    // The class is skipped when the caller has already written one, since a tag may hold an
    // attribute only once.
    if (!h.length[n.index] || (n.index == kHtmlClass && class_written)) continue;
    Out(c, n.name);
    OutEscaped(c, h.text[n.index], h.length[n.index]);
    Out(c, "'");
  }
  // The style goes to the buffer rather than the output, because later steps still add to it and
  // test it for properties before the one style attribute is written.
  if (with_style && h.length[kHtmlStyle]) AddStyleDeclaration(c, h.text[kHtmlStyle], h.length[kHtmlStyle]);
  if (h.length[kHtmlTitle]) {
    Out(c, " title='");
    OutEscaped(c, h.text[kHtmlTitle], h.length[kHtmlTitle]);
    Out(c, "'");
  }
  return id_written;
}

// Nested tables carry their depth in the id: table 3 gets tbl3 at level 1 and n2tbl3 at level 2.
void WriteAutomaticId(render_info* c, uint16_t level) {
  const int number = c->LevelTableNumber[level];
  if (c->TableLevel <= 1)
    OutNumber(c, " id='tbl", number, "'");
  else
    Out(c, (" id='n" + std::to_string(c->TableLevel) + "tbl" + std::to_string(number) + "'").c_str());
}

// Measures the first row from its leftmost to its rightmost edge, in twips: cells at 100 to 1540
// and 1540 to 2980 give 2880. The result is 0 when there are no such cells or the edges do not
// span anything, and it is capped at kMaxTableWidth.
uint16_t TableWidth(cdrecord_info* begin) {
  uint32_t left = UINT32_MAX, right = 0;
  ForEachTableCell(begin, [&](cdrecord_info* cell) {
    // Returning false ends the walk at the first cell outside row 0.
    if (RecordByte(cell, table_cell::kRow) != 0) return false;
    left = std::min<uint32_t>(left, RecordWord(cell, table_cell::kLeft));
    right = std::max<uint32_t>(right, RecordWord(cell, table_cell::kRight));
    return true;
  });
  if (left == UINT32_MAX || left >= right) return 0;
  return static_cast<uint16_t>(std::min<uint32_t>(right - left, kMaxTableWidth));
}

// Finds out whether every cell border is 1 and whether every one is 0. Both answers start as yes
// and are only ever cleared, so a table without cells keeps both.
void SurveyBorders(render_info* c, uint16_t level, cdrecord_info* begin) {
  c->LevelAllBordersOne[level] = 1;
  c->LevelAllBordersZero[level] = 1;
  // Without CSS borders, or for a sparse table, no cell is examined: all-one stays set and
  // all-zero is cleared. WriteBordersAndSpacing relies on this to reach its plain border
  // attribute.
  if (!(c->OptionFlagsA & genopt::CSSBorders) || (c->OptionFlagsD & genopt::SparseTable)) {
    c->LevelAllBordersZero[level] = 0;
    return;
  }
  ForEachTableCell(begin, [&](cdrecord_info* cell) {
    const cell_borders b = ResolvedCellBorders(c, cell);
    // Widths 1, 1, 1, 0 clear both answers: the 1s rule out all-zero and the 0 rules out all-one.
    for (uint16_t w : {b.left, b.right, b.top, b.bottom}) {
      if (w != 1) c->LevelAllBordersOne[level] = 0;
      if (w != 0) c->LevelAllBordersZero[level] = 0;
    }
    // Once a cell has settled both answers the rest cannot change them.
    return c->LevelAllBordersOne[level] || c->LevelAllBordersZero[level];
  });
}

// Decides only whether columns are sized in percent. It is a separate test from LevelFitToWindow,
// which also looks at kFitToWindow and the column bits.
bool FitFlag(const cdrecord_info* begin, const cdrecord_info* pretable) {
  return (RecordWord(begin, table_begin::kFlags) & table_begin::kFitWidth) ||
         (RecordDword(pretable, table_extension::kFlags) & table_extension::kFit);
}

// The style attribute, quoted so that its text cannot end it.
void WriteStyleAttribute(render_info* c, const char* style) {
  // Double quotes are used as soon as the text holds an apostrophe, so a quoted font name passes
  // unchanged. Only text with both kinds of quote needs the escape for the delimiter.
  const bool apostrophe = std::strchr(style, '\'') != nullptr;
  const char quote = apostrophe ? '"' : '\'';
  std::string out = " style=";
  out += quote;
  for (const char* p = style; *p; ++p) {
    if (*p == quote) out += "&quot;";
    else if (*p == '<') out += "&lt;";
    else if (*p == '&') out += "&amp;";
    else out += *p;
  }
  out += quote;
  Out(c, out.c_str());
}

void WriteColumnGroup(render_info* c, uint16_t level, bool percent) {
  // The widths end at the first 0, so a leading 0 means there are no columns to describe and no
  // group is written.
  const uint16_t* widths = c->Session->Globals->table_render_widths[level];
  if (widths[0] == 0) return;
  // The width was stored through int16_t; the cast back restores values above 32767.
  const uint16_t table_width = static_cast<uint16_t>(c->LevelTableWidth[level]);
  Out(c, "<colgroup>");
  for (int i = 0; i < kMaxColumns && widths[i] != 0; ++i) {
    // A zero table width falls back to pixels, which avoids a division by zero. In percent, 1440
    // of 5760 gives 25%; in pixels, 1440 gives 96px.
    if (percent && table_width)
      Out(c, ("<col style=\"width:" + std::to_string(unsigned(widths[i]) * 100u / table_width) + "%;\"" +
              (c->EmptyTagEnd ? c->EmptyTagEnd : "") + ">").c_str());
    else
      Out(c, ("<col style=\"width:" + std::to_string(unsigned(PixelsOf(widths[i]))) + "px;\"" +
              (c->EmptyTagEnd ? c->EmptyTagEnd : "") + ">").c_str());
  }
  Out(c, "</colgroup>");
}

// True both for a missing border record and for one whose style is none.
bool NoBorderFromRecord(const cdrecord_info* border) {
  return !border || RecordWord(border, border::kStyle) == border::kStyleNone;
}

// The CSS-border branch's style: collapse, layout and border CSS.
void AddBorderStyle(render_info* c, const std::string& css, const std::string& layout,
                    bool all_zero, bool has_border, bool collapse_when_empty) {
  // With all cell borders zero and no border CSS there is nothing to collapse or draw, so only the
  // layout text is added.
  if (!all_zero || !css.empty()) {
    // Text already in the buffer takes precedence: collapse and border CSS are added only where it
    // does not set those properties itself.
    if (StyleText(c)[0]) {
      if (!has_border && !HasCSSProperty(StyleText(c), "border-collapse")) StyleAdd(c, "border-collapse:collapse;");
      StyleAdd(c, layout.c_str());
      if (!HasCSSProperty(StyleText(c), "border")) StyleAdd(c, css.c_str());
    } else {
      if (collapse_when_empty) StyleAdd(c, "border-collapse:collapse;");
      StyleAdd(c, layout.c_str());
      StyleAdd(c, css.c_str());
    }
    return;
  }
  StyleAdd(c, layout.c_str());
}

// Writes border and spacing partly as attributes straight to the open tag and partly into the
// style buffer, so it must run after SurveyBorders and before the style attribute is written.
void WriteBordersAndSpacing(table_call& t, uint16_t level, cdrecord_info* begin) {
  render_info* c = t.c;
  const bool key = HasKey(t.other, "border=");
  const bool sparse = c->OptionFlagsD & genopt::SparseTable;
  const bool css_mode = c->OptionFlagsA & genopt::CSSBorders;
  const bool all_one = c->LevelAllBordersOne[level];
  const bool all_zero = c->LevelAllBordersZero[level];
  // A fixed layout is dropped when the first row has spanned cells or the stored style sets
  // table-layout itself.
  const std::string layout = c->LevelFixedLayout[level] && !c->LevelSpannedFirstRow[level] &&
                                     !HasCSSProperty(StyleText(c), "table-layout")
                                 ? "table-layout:fixed; overflow-wrap:break-word;"
                                 : "";
  if (key || sparse || !all_one) {
    // Nothing is added here without CSS borders or for a sparse table, so a stored border=
    // attribute stands alone.
    if (!css_mode || sparse) return;
    WriteSpacingAttributes(t);
    const std::string css = BorderCSSText(c, t.border);
    // The style says none explicitly only if neither the border record nor its CSS supplies a
    // border and the cells are not all bordered by 1.
    if (NoBorderFromRecord(t.border) && css.find("border") == std::string::npos && (all_zero || !all_one))
      StyleAdd(c, "border:none;");
    AddBorderStyle(c, css, layout, all_zero, t.border != nullptr, true);
    WriteOuterSpace(c, t.border);
    return;
  }
  if (css_mode) {
    WriteSpacingAttributes(t);
    const std::string css = BorderCSSText(c, t.border);
    // Replaces the 0 or -1 that WriteTableStartTag set just before.
    c->LevelBorderMode[level] = 1;
    // Both survey answers can hold here only if no cell cleared one, that is, for a table without
    // surveyed cells.
    if (all_zero && NoBorderFromRecord(t.border) && css.empty()) {
      if (!(c->OptionFlagsE & genopt::EPubOutput))
        Out(c, " border='0'");
      else if (!HasCSSProperty(StyleText(c), "width"))
        StyleAdd(c, "border:none;");
    }
    WriteOuterSpace(c, t.border);
    AddBorderStyle(c, css, layout, all_zero, t.border != nullptr, t.border == nullptr);
    return;
  }
  cdrecord_info* next = begin->next;
  // Without CSS borders the first cell's top width stands for the whole table; if no cell directly
  // follows the table begin, the width is 1.
  WriteTableBorder(c, IsCell(next) ? CellBorders(next).top : 1);
}

}  // namespace

// Text consisting only of blanks is returned as empty, so that callers can rely on empty() to mean
// no border CSS.
std::string BorderCSSText(render_info* c, const cdrecord_info* border) {
  std::string css = TableBorderCSS(border ? border->data : nullptr, c);
  if (css.find_first_not_of(' ') == std::string::npos) return {};
  return css;
}

// A book's HTML has neither attribute: the spacing is the style's and the
// cells' padding their own (see the cells' padding).
void WriteSpacingAttributes(table_call& t) {
  render_info* c = t.c;
  const bool epub = c->OptionFlagsE & genopt::EPubOutput;
  // A stored cellspacing= key suppresses both the attribute and the border-spacing style, leaving
  // the stored value in effect.
  if (!HasKey(t.other, "cellspacing=")) {
    if (!epub) Out(c, " cellspacing='0'");
    StyleAdd(c, "border-spacing:0;");
  }
  if (!HasKey(t.other, "cellpadding=") && !epub) Out(c, " cellpadding='0'");
}

// The text opens a row as well as the table, so what follows it must be a cell.
const char* BorderlessTableStart(const render_info* c) {
  return (c->OptionFlagsE & genopt::EPubOutput) ? "<table style=\"border:none;\"><tr>" : "<table border=\"0\"><tr>";
}

// In a book, width 1 is an attribute, 0 becomes border:none and 3 becomes border:3px outset in the
// style buffer; other HTML takes the attribute for every width.
void WriteTableBorder(render_info* c, int width) {
  if (!(c->OptionFlagsE & genopt::EPubOutput) || width == 1)
    OutNumber(c, " border='", width, "'");
  else if (width == 0)
    StyleAdd(c, "border:none;");
  else
    StyleAddNumber(c, "border:", width, "px outset;");  // a book takes a border attribute of 1 only
}

void WriteOuterSpace(render_info* c, const cdrecord_info* border) {
  if (!border || (c->OptionFlagsE & genopt::EPubOutput)) return;
  const uint16_t top = RecordWord(border, border::kOuterTop);
  const uint16_t bottom = RecordWord(border, border::kOuterBottom);
  const uint16_t left = RecordWord(border, border::kOuterLeft);
  const uint16_t right = RecordWord(border, border::kOuterRight);
  // One attribute covers both opposite sides, so the larger is used: top 4 and bottom 10 give a
  // vspace of 10.
  if (top + bottom) OutNumber(c, " vspace=\"", std::max(top, bottom), "\"");
  if (left + right) OutNumber(c, " hspace=\"", std::max(left, right), "\"");
}

// Leaves exactly one of LevelFixedLayout and LevelFitToWindow set. Fixed is the default; the table
// begin's fit bit overrides it outright, while the pre-table flags do so only if not all column
// bits are set.
void SetWidthMode(render_info* c, uint16_t level, const cdrecord_info* begin,
                  const cdrecord_info* pretable) {
  c->LevelCellSpacingH[level] = static_cast<int16_t>(RecordWord(begin, table_begin::kColumnSpacing));
  c->LevelCellSpacingV[level] = static_cast<int16_t>(RecordWord(begin, table_begin::kRowSpacing));
  c->LevelFixedLayout[level] = 1;
  c->LevelFitToWindow[level] = 0;
  const uint32_t pre_flags = RecordDword(pretable, table_extension::kFlags);
  if (RecordWord(begin, table_begin::kFlags) & table_begin::kFitWidth) {
    c->LevelFitToWindow[level] = 1;
    c->LevelFixedLayout[level] = 0;
  } else if (pre_flags & (table_extension::kFit | table_extension::kFitToWindow)) {
    if (!(pretable && AllColumnBitsSet(pretable->data, pretable->record_length))) {
      c->LevelFitToWindow[level] = 1;
      c->LevelFixedLayout[level] = 0;
    }
  }
}

// Writes the tag from left to right while collecting CSS in the style buffer, which is put out
// last. The order matters: the group records feed the width mode, and the width mode and border
// survey feed the border step.
uint16_t WriteTableStartTag(table_call& t, cdrecord_info* begin) {
  render_info* c = t.c;
  const uint16_t level = StateLevel(c->TableLevel);
  const uint16_t flags = RecordWord(begin, table_begin::kFlags);
  WriteWrapper(c, level, flags);
  Out(c, "<table");
  bool id_written = false;
  const uint16_t kind = c->LevelRowDisplay[level];
  // Caption and click tables get a fixed class and id together, which is why id_written is later
  // passed for the class as well.
  if (kind == kRowDisplayCaption || kind == kRowDisplayClick) {
    OutFormat(c, kind == kRowDisplayCaption ? " class='RTCapTbl' id='ctbl%d'" : " class='RTClkTbl' id='ktbl%d'",
              c->LevelTableNumber[level]);
    id_written = true;
  }
  const uint16_t status = FindGroupRecords(t, begin);
  if (status) return status;
  if (t.attributes) id_written = WriteNamedAttributes(c, t.attributes, id_written, id_written, true);
  if (!id_written && (c->OptionFlagsD & genopt::AutoTagTable)) WriteAutomaticId(c, level);
  c->LevelDataTableMode[level] = t.data_mode;
  if (t.other && *t.other) WriteStoredAttributes(c, t.other);

  // Needs t.pretable, which FindGroupRecords has just looked up.
  SetWidthMode(c, level, begin, t.pretable);
  const bool fit = c->LevelFitToWindow[level];
  const bool standard = c->OptionFlagsA & genopt::StandardFontTags;
  if (fit && !(c->OptionFlagsB & genopt::HideFullPercent) && !HasKey(t.other, "width=")) {
    if (standard)
      Out(c, " width='100%'");
    else if (!HasCSSProperty(StyleText(c), "width"))
      StyleAdd(c, "width:100%;");
  }
  c->LevelTableWidth[level] = static_cast<int16_t>(TableWidth(begin));
  SurveyBorders(c, level, begin);
  if (c->OptionFlagsA & genopt::SupportGMail) {
    // Drops all style text collected so far, including the stored style and any 100% width. Only
    // declarations added from here on reach the tag.
    StyleClear(c);
    StyleAdd(c, "margin-left:1px;");
    CountImprovement(c);
  }
  // A provisional mode, which WriteBordersAndSpacing may change to 1.
  c->LevelBorderMode[level] = c->LevelAllBordersZero[level] ? 0 : -1;
  if (c->LevelTableWidth[level] && !fit) {
    if (standard)
      Out(c, " width='100%'");
    else if (!HasCSSProperty(StyleText(c), "width"))
      StyleAddNumber(c, "width:", unsigned(PixelsOf(static_cast<uint16_t>(c->LevelTableWidth[level]))), "px;");
  }
  if ((c->OptionFlagsA & genopt::SupportRoundtrip) &&
      (RecordDword(t.pretable, table_extension::kFlags) & 0x10))
    StyleAdd(c, "--dompretable:v4spacing;");
  WriteBordersAndSpacing(t, level, begin);
  // Once a right-to-left table has been written, later tables state ltr explicitly, so that none
  // inherits the other direction.
  if (flags & 0x0010) {
    Out(c, " dir='rtl'");
    c->RtlTableWritten = 1;
  } else if (c->RtlTableWritten) {
    Out(c, " dir='ltr'");
  }
  // Comes after every step that can add to the buffer, because the tag may hold only one style
  // attribute.
  if (StyleText(c)[0]) WriteStyleAttribute(c, StyleText(c));
  Out(c, ">");
  PushOpenElement(c, 0, "</table>");
  c->CurrentRecord = begin->next;
  // Released only now, because the width, border and spacing steps above search this text for
  // stored keys.
  ReleaseOther(t, "#2g");
  // HTML requires the caption to be the table's first child, so it precedes the column group.
  if (t.caption) {
    Out(c, "<caption>");
    OutEscaped(c, t.caption, std::strlen(t.caption));
    Out(c, "</caption>");
    ReleasePoolTexts(t, "#2g");
  }
  WriteColumnGroup(c, level, FitFlag(begin, t.pretable));
  return 0;
}
