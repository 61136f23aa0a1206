// Tabbed, caption and click-forward tables: the tab strip before the table,
// the header row before each row, and the ids, display states and script
// calls of their rows.
#include <cstring>

#include "RAZAviZiredod.h"
#include "render/elements/table_internal.h"
#include "session/session.h"

namespace {

// Rows are stored from 0; the ids and script arguments below use this value plus 1.
uint8_t Row(const cdrecord_info* cell) { return RecordByte(cell, table_cell::kRow); }

bool Pseudo(const render_info* c) { return c->OptionFlagsF & genopt::PseudoJavaScript; }
bool ExpandAll(const render_info* c) { return c->OptionFlagsF & genopt::ExpandAll; }
bool Epub(const render_info* c) { return c->OptionFlagsE & genopt::EPubOutput; }

// An empty colour counts as unset, just like a null one.
const char* TabColour(const render_info* c, int index, const char* fallback) {
  const char* colour = c->TabColours[index];
  return colour && *colour ? colour : fallback;
}

// Calls visit for every record of the table at depth 0.
template <typename Visit>
void ForEachTableRecord(cdrecord_info* begin, Visit visit) {
  // Counts nested tables. An end record at depth 0 is the table's own and stops the walk; records
  // inside nested tables, and their begin and end records, are not visited. A null begin visits
  // nothing.
  int depth = 0;
  for (cdrecord_info* r = begin ? begin->next : nullptr; r; r = r->next) {
    const uint16_t s = r->record_type;
    if (IsTableBeginSignature(s)) {
      ++depth;
    } else if (IsTableEndSignature(s)) {
      if (depth == 0) return;
      --depth;
    } else if (depth == 0) {
      visit(r);
    }
  }
}

// Row labels of other kinds share the record type, so the kind bit has to be tested too.
bool IsTabLabel(const cdrecord_info* r) {
  return r->record_type == kSigRowLabel && (RecordWord(r, row_label::kKind) & row_label::kTabLabel);
}

// Takes at most 128 bytes and never reads past the record, so the stored text needs no terminator.
// A record with nothing after its fixed part gives an empty label.
std::string LabelText(const cdrecord_info* r) {
  if (r->record_length <= row_label::kText) return {};
  const size_t room = std::min<size_t>(r->record_length - row_label::kText, 128);
  const char* text = reinterpret_cast<const char*>(r->data) + row_label::kText;
  return std::string(text, strnlen(text, room));
}

// Null when a cell, a table end or another pre-table record comes first, since the pre-table
// record then does not lead directly to a table.
cdrecord_info* TableBeginAfter(cdrecord_info* pretable) {
  for (cdrecord_info* r = pretable->next; r; r = r->next) {
    const uint16_t s = r->record_type;
    if (IsTableBeginSignature(s)) return r;
    if (IsTableCellSignature(s) || IsTableEndSignature(s) || s == kSigPreTable) return nullptr;
  }
  return nullptr;
}

// The tab-properties record between the cell's pre-table record and its table begin.
const cdrecord_info* TabProperties(cdrecord_info* cell, const cdrecord_info* fallback_pretable) {
  // A pre-table record of the cell's own takes precedence over the table's.
  const cdrecord_info* pretable = CellPreTable(cell) ? CellPreTable(cell) : fallback_pretable;
  for (const cdrecord_info* r = pretable ? pretable->next : nullptr; r; r = r->next) {
    if (r->record_type == kSigTabs) return r;
    // Past the table begin or a cell, a tab-properties record would belong to something else.
    if (IsTableBeginSignature(r->record_type) || IsTableCellSignature(r->record_type)) break;
  }
  return nullptr;
}

void WriteLabelHTML(render_info* c, const std::string& label) {
  CatchUpMainCursor(c);
  AppendTextAsHTML(c, label.c_str(), static_cast<uint16_t>(label.size()), nullptr, 0, 0, 0, 0, 0);
}

const char* Nbsp(const render_info* c) { return c->NbspText ? c->NbspText : "&nbsp;"; }

// A null label means that the row has none. The BlankTabLabel option then decides: a value is
// shown in angle brackets, an empty value shows nothing, and without the option the text is a
// bracketed No tab label.
void WriteLabelOrBlank(render_info* c, const std::string* label) {
  if (label) {
    WriteLabelHTML(c, *label);
    return;
  }
  char value[kOptionValueMax + 1];
  const option_pairs_info& p = c->OptionPairs;
  if (GetPairValueN(p.names, p.lengths, p.count, "BlankTabLabel=", value, 128)) {
    if (!value[0]) return;
    Out(c, "&lt;");
    WriteLabelHTML(c, value);
    Out(c, "&gt;");
    return;
  }
  OutFormat(c, "&lt;No%stab%slabel&gt;", Nbsp(c), Nbsp(c));
}

// The enclosing cell's colour for a nested table, else white.
const char* EnclosingColour(const render_info* c) {
  const uint16_t level = StateLevel(c->TableLevel);
  // Level 1 has no enclosing table, so the test on TableLevel also keeps the index from going
  // below the first entry.
  if (c->TableLevel > 1 && c->LevelBackgroundColours[level - 1][0]) return c->LevelBackgroundColours[level - 1];
  return "#ffffff";
}

// The tab font's markup (its closing tags pushed) or the default span;
// returns the stack top to close down to, or null for the default span.
open_element_info* OpenTabFont(table_call& t, cdrecord_info* cell, const char* default_span, bool* own) {
  render_info* c = t.c;
  const cdrecord_info* tabs = TabProperties(cell, t.pretable);
  *own = tabs && tabs->record_length >= table_tabs::kFont + 4;
  if (!*own) {
    Out(c, default_span);
    return nullptr;
  }
  // Taken before the font tags push their closing tags, so that CloseTabFont removes just those
  // and leaves the elements already open.
  open_element_info* top = c->ElementStack;
  // A shorter record still supplies the font, but no colour.
  const uint8_t* colour = tabs->record_length >= table_tabs::kWithFont ? tabs->data + table_tabs::kFontColour : nullptr;
  CatchUpMainCursor(c);
  WriteFontTags(tabs->data + table_tabs::kFont, colour, nullptr, c, 0, 0, 0, 0);
  return top;
}

void CloseTabFont(render_info* c, bool own, open_element_info* top) {
  // The default span was written as plain text and never pushed, so it is closed the same way.
  if (!own) {
    Out(c, "</span>");
    return;
  }
  // Stops at the remembered top, at an empty stack, or when an element cannot be closed, so it
  // cannot loop forever.
  while (c->ElementStack && c->ElementStack != top)
    if (!CloseOpenElementsNoText(c, 0, nullptr, 1, 0, 0, 0, 0)) break;
}

// The width grows by one percent for each four bytes of label, on top of 15: 20 bytes give 20%.
// Labels are cut at 128 bytes, so the largest is 47%; a row without a label gets 10%.
void WriteHeaderWidth(render_info* c, const std::string* label) {
  if (!(c->OptionFlagsA & genopt::StandardFontTags)) return;
  if (label)
    OutFormat(c, " width='%d%%'", int((label->size() + 3) / 4) + 15);
  else
    Out(c, " width='10%'");
}

// Writes a whole extra row above the cell's row, holding a small bordered table with the label
// inside.
void WriteTabHeaderRow(table_call& t, cdrecord_info* cell, uint16_t level) {
  render_info* c = t.c;
  std::string label_text;
  // A null pointer, rather than an empty string, tells the helpers below that the row has no
  // label.
  const std::string* label = RowTabLabel(cell, &label_text) ? &label_text : nullptr;
  // Only pseudo-JavaScript output sets a display state; the row then starts hidden unless
  // everything is expanded.
  const char* display = Pseudo(c) ? (ExpandAll(c) ? "display:block;" : "display:none;") : "";
  OutFormat(c, "<tr class='RTTabTR' style='padding-top:4px;%s'><td ", display);
  Out(c, "width='100%' ");
  // The style attribute stays open here. A book ends it with a background declaration; other HTML
  // closes the quote and adds bgcolor.
  Out(c, "style='border: none; ");
  if (Epub(c))
    OutFormat(c, "background:%s;'>", EnclosingColour(c));
  else
    OutFormat(c, "' bgcolor='%s'>", EnclosingColour(c));
  // Each nesting level indents by 5 more pixels: 7px at level 1, 12px at level 2.
  OutFormat(c, "<div style='margin-left: %dpx; position: relative; margin-top: 2px; '><table ",
            5 * c->TableLevel + 2);
  // The shadow falls on the left side for right-to-left paragraphs and on the right side
  // otherwise.
  const char* shadow = (c->CSS3Features & genopt::CSS3Box)
                           ? (c->ParagraphRTL ? "box-shadow:-1px 0px 1px #888888;" : "box-shadow:1px 0px 1px #888888;")
                           : "";
  OutFormat(c,
            "style=\"padding:0;border-spacing:0;border-collapse:collapse;margin-top:2px;margin-left:2px;"
            "border-bottom: none; border-left: 1px solid #000000; border-right: 1px solid #000000; "
            "border-top: 1px solid #000000;%s\"",
            shadow);
  std::string colour;
  // The colour text goes into the inner table tag, which is still open until the width has been
  // written.
  CellBackground(t, cell, ReadCellContent(c, cell).colour, false, &colour);
  Out(c, colour.c_str());
  WriteHeaderWidth(c, label);
  Out(c, "><tr><td>");
  bool own = false;
  open_element_info* top =
      OpenTabFont(t, cell, "<span style=\"font-size: 10pt; color: rgb(0,0,0); font-family: sans-serif; \">", &own);
  Out(c, "<font color=\"#000000\" size=\"4\">&#x2302;</font>");
  WriteLabelOrBlank(c, label);
  Out(c, Nbsp(c));
  CloseTabFont(c, own, top);
  Out(c, "</td></tr></table></div></td></tr>");
  CountImprovement(c);
  (void)level;
}

// Writes a caption bar as a row of its own: a 95% cell with the label and a 5% cell beside it. Its
// id joins table number and row, so row 1 of table 2 is ctblh2_1.
void WriteCaptionHeaderRow(table_call& t, cdrecord_info* cell, uint16_t level) {
  render_info* c = t.c;
  std::string label_text;
  const std::string* label = RowTabLabel(cell, &label_text) ? &label_text : nullptr;
  const int number = c->LevelTableNumber[level];
  const int row = Row(cell) + 1;
  OutFormat(c,
            "<tr class='RTCapTblH' id='ctblh%d_%d' style='vertical-align:top;'><td><table "
            "style=\"border:1px solid #000000;width:100%%;",
            number, row);
  // Ends the style attribute that the text above left open.
  if (Epub(c))
    OutFormat(c, "background:%s;\" ", EnclosingColour(c));
  else
    OutFormat(c, "\" bgcolor='%s' ", EnclosingColour(c));
  // With captions in CSS the bar carries a script call with row count, table number and row:
  // switchCaption(3,2,1), or the class switchCaption_3_2_1 when calls are written as classes. Both
  // forms leave the cell tag open for the colour and width that follow.
  if (c->OptionFlagsE & genopt::CaptionTablesInCSS) {
    if (ScriptCallsAsClasses(c))
      OutFormat(c, "><tr class=\"switchCaption_%d_%d_%d\"><td style='width:95%%'", c->LevelRowCount[level], number, row);
    else
      OutFormat(c, "><tr %s=\"switchCaption(%d,%d,%d)\"><td style='width:95%%'", EventAttributeName(c, "onclick").c_str(),
                c->LevelRowCount[level], number, row);
  } else {
    Out(c, "><tr><td style='width:95%'");
  }
  std::string colour;
  CellBackground(t, cell, ReadCellContent(c, cell).colour, false, &colour);
  Out(c, colour.c_str());
  WriteHeaderWidth(c, label);
  Out(c, ">");
  bool own = false;
  open_element_info* top =
      OpenTabFont(t, cell, "<span style=\"font-size:10pt; color:rgb(0,0,0); font-family:sans-serif;\">", &own);
  WriteLabelOrBlank(c, label);
  Out(c, Nbsp(c));
  CloseTabFont(c, own, top);
  OutFormat(c,
            "</td><td style=\"width:5%%;background:#f0f0f0;border-right:1px solid #000000;border-bottom:1px solid "
            "#000000;\">%s</td></tr></table></td></tr>",
            Nbsp(c));
  CountImprovement(c);
}

// The bottom bit wins if both are set, and neither means top.
const char* VerticalAlign(const cdrecord_info* cell) {
  const uint8_t flags = RecordByte(cell, table_cell::kFlags);
  return (flags & table_cell::kBottom) ? "bottom" : (flags & table_cell::kCentred) ? "middle" : "top";
}

}  // namespace

// Finds the first tab label among the cell's records. The label string is left untouched when
// there is none, so callers must test the returned pointer.
const cdrecord_info* RowTabLabel(cdrecord_info* cell, std::string* label) {
  const cdrecord_info* found = nullptr;
  ForEachCellRecord(cell, [&](cdrecord_info* r) {
    if (!IsTabLabel(r)) return true;
    found = r;
    return false;
  });
  if (found && label) *label = LabelText(found);
  return found;
}

// Runs ahead of the table begin: chooses the row display for the level about to open and counts
// its rows and labels. WriteHeaderRows and WriteRowDisplayAttributes later read this state.
void TabStripAtPreTable(table_call& t, cdrecord_info* pretable) {
  render_info* c = t.c;
  if (!c->ParagraphPending) {
    // A paragraph reference directly before the table, apart from begin and tab records, marks a
    // paragraph as pending.
    const cdrecord_info* r = pretable->prev;
    while (r && (r->record_type == kSigBegin || r->record_type == kSigTabs)) r = r->prev;
    if (r && r->record_type == kSigPabReference) c->ParagraphPending = 1;
  }
  // The table is not open yet, so its state lives one level above the current one.
  const uint16_t level = StateLevel(static_cast<uint16_t>(c->TableLevel + 1));
  cdrecord_info* begin = TableBeginAfter(pretable);
  // A table that its hide-when formulas hide shows nothing, its tab strip
  // neither, and gives its level no kind of row display.
  if (IsHiddenTable(c, begin)) return;
  const uint8_t display = RecordByte(pretable, table_extension::kDisplay);
  const uint32_t flags = RecordDword(pretable, table_extension::kFlags);
  // A programmed table counts as tabbed only if its flags ask for tabs or everything is expanded;
  // other displays not tested below stay basic.
  uint16_t kind = kRowDisplayBasic;
  if (display == table_extension::kCaptions) kind = kRowDisplayCaption;
  else if (display == table_extension::kAdvanceOnClick) kind = kRowDisplayClick;
  else if (display == table_extension::kTabbed ||
           (display == table_extension::kProgrammed && ((flags & table_extension::kProgrammableTabs) || ExpandAll(c))))
    kind = kRowDisplayTabbed;
  c->LevelRowDisplay[level] = kind;
  c->LevelTabbedTable[level] = kind == kRowDisplayTabbed;
  // Reset before the return below, so that a kind not enabled for output shows zero counts instead
  // of an earlier table's.
  c->LevelRowCount[level] = 0;
  c->LevelTabLabelCount[level] = 0;
  if (RecordDword(pretable, table_extension::kColumnSizing) || RecordDword(pretable, table_extension::kColumnSizing + 4))
    CountImprovement(c);
  // Each kind has its own option. The kind itself stays recorded even if its option is off.
  const bool shown = (kind == kRowDisplayTabbed && (c->OptionFlagsB & genopt::TabbedTablesInCSS)) ||
                     (kind == kRowDisplayCaption && (c->OptionFlagsE & genopt::CaptionTablesInCSS)) ||
                     (kind == kRowDisplayClick && (c->OptionFlagsE & genopt::OnClickTablesInCSS));
  if (!shown) return;
  const int number = c->TabbedTableCount + 1;
  // Only tabbed tables get a visible strip; caption and click tables continue solely for the
  // counts.
  const bool strip = kind == kRowDisplayTabbed;
  if (strip) {
    OutFormat(c, "<div id=\"ttbl%d\"></div><ul class=\"RTTabUL\" %sid=\"tabnav\">", number,
              Pseudo(c) && ExpandAll(c) ? "style='display:none;' " : "");
    CountImprovement(c);
  }
  int16_t rows = 0;
  ForEachTableCell(begin, [&](cdrecord_info* cell) {
    // A cell in column 0 marks the start of a row, so counting these cells counts the rows.
    if (RecordByte(cell, table_cell::kColumn) == 0) ++rows;
    return true;
  });
  c->LevelRowCount[level] = rows;
  int16_t labels = 0;
  // Must follow the row count, because each tab's script call carries it.
  ForEachTableRecord(begin, [&](cdrecord_info* r) {
    if (!IsTabLabel(r)) return;
    ++labels;
    if (!strip) return;
    // Tabs are numbered from 1 by label, not by row. With 3 rows, table 2 and the first label, the
    // link id is t2link1 and the call is switchTab(3, 2, 1).
    const int i = labels;
    if (ScriptCallsAsClasses(c))
      OutFormat(c, "<li id=\"tab%d\"><a href=\"#ttbl%d\" id='t%dlink%d' class=\"switchTab_%d_%d_%d\" ", i, number,
                number, i, rows, number, i);
    else
      OutFormat(c, "<li id=\"tab%d\"><a href=\"#ttbl%d\" id='t%dlink%d' %s=\"switchTab(%d, %d, %d)\" ", i,
                number, number, i, EventAttributeName(c, "onClick").c_str(), rows, number, i);
    // The first tab takes the colours of the open one, matching WriteRowDisplayAttributes, which
    // shows row 1 at the start. The %c with 10 writes a line feed.
    if (i == 1)
      OutFormat(c, "%cstyle=\"color:%s;background:%s\">", 10, TabColour(c, 5, "#000000"), TabColour(c, 4, "#f7f7f7"));
    else
      OutFormat(c, "%cstyle=\"color:%s;background:%s;\">", 10, TabColour(c, 3, "#0e0e0e"), TabColour(c, 2, "#e0e0e0"));
    WriteLabelHTML(c, LabelText(r));
    OutFormat(c, "</a></li>%c", 10);
  });
  c->LevelTabLabelCount[level] = labels;
  if (strip) Out(c, "</ul>");
}

// Tabbed tables need a header row only where no CSS tab strip serves them or pseudo-JavaScript is
// on; caption tables get one for each call, click tables none.
void WriteHeaderRows(table_call& t, cdrecord_info* cell) {
  render_info* c = t.c;
  const uint16_t level = StateLevel(c->TableLevel);
  const uint16_t kind = c->LevelRowDisplay[level];
  if (kind == kRowDisplayTabbed &&
      (((c->OptionFlagsE & genopt::BrixLinksTabs) && !(c->OptionFlagsB & genopt::TabbedTablesInCSS)) || Pseudo(c)))
    WriteTabHeaderRow(t, cell, level);
  else if (kind == kRowDisplayCaption)
    WriteCaptionHeaderRow(t, cell, level);
}

// Returns one declaration built from the caller's format, which must take a single unsigned
// number: 720 twips give 48. The result is empty if no height is set or the stored attributes
// already contain height=.
std::string MinHeightStyle(table_call& t, const char* format) {
  const cdrecord_info* pretable = t.pretable;
  // The current record's own pre-table record overrides the table's.
  if (t.c->CurrentRecord && CellPreTable(t.c->CurrentRecord)) pretable = CellPreTable(t.c->CurrentRecord);
  const uint16_t height = RecordWord(pretable, table_extension::kMinRowHeight);
  if (!height || HasKey(t.other, "height=")) return {};
  char text[64];
  std::snprintf(text, sizeof text, format, unsigned(height) * 96u / 1440u);
  return text;
}

// Returns true if it wrote the row's id and style. On false it wrote nothing, which includes
// tabbed tables without the CSS option, and the caller must supply the row's attributes.
bool WriteRowDisplayAttributes(table_call& t, cdrecord_info* cell) {
  render_info* c = t.c;
  const uint16_t level = StateLevel(c->TableLevel);
  const uint16_t kind = c->LevelRowDisplay[level];
  const int number = c->LevelTableNumber[level];
  const int row = Row(cell) + 1;
  const char* valign = VerticalAlign(cell);
  if (kind == kRowDisplayTabbed && (c->OptionFlagsB & genopt::TabbedTablesInCSS)) {
    std::string label;
    if (RowTabLabel(cell, &label)) {
      Out(c, " title=\"");
      WriteLabelHTML(c, label);
      Out(c, "\"");
      c->ParagraphPending = 1;
    }
    // Only row 1 starts visible unless all are expanded. As in the other branches, the style
    // attribute is left open for the minimum height added at the end.
    OutFormat(c, " id='ttbl%drow%d' style=\"display:%s;vertical-align:%s;", number, row,
              row == 1 || ExpandAll(c) ? "block" : "none", valign);
  } else if (kind == kRowDisplayCaption) {
    // Rows after the first are hidden only with the CSS captions on, the same option that makes
    // WriteCaptionHeaderRow write the script call.
    const bool hide = row > 1 && (c->OptionFlagsE & genopt::CaptionTablesInCSS) && !ExpandAll(c);
    OutFormat(c, " id='ctbl%drow%d' style=\"display:%s;vertical-align:%s;", number, row, hide ? "none" : "block",
              valign);
  } else if (kind == kRowDisplayClick) {
    // Hiding depends on the calls being written: without them no row carries a handler that could
    // bring the next one up, so all rows stay visible.
    const bool calls = c->OptionFlagsE & genopt::OnClickTablesInCSS;
    if (calls && ScriptCallsAsClasses(c))
      OutFormat(c, " class=\"clickTblForward_%d_%d_%d\"", c->LevelRowCount[level], number, row);
    else if (calls)
      OutFormat(c, " %s=\"clickTblForward(%d,%d,%d)\"", EventAttributeName(c, "onclick").c_str(), c->LevelRowCount[level],
                number, row);
    OutFormat(c, " id='ktbl%drow%d' style=\"display:%s;vertical-align:%s;", number, row,
              row > 1 && calls ? "none" : "block", valign);
  } else {
    return false;
  }
  // Completes and closes the style attribute opened by whichever branch ran.
  Out(c, MinHeightStyle(t, "min-height:%upx;").c_str());
  Out(c, "\"");
  return true;
}
