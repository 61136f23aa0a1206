// The HTML view table of the iteration export: the page around the table,
// a title row, one row per document in the view's colours (alternating
// when the view says so), one cell per column in the column's width and
// font, the link to the document in one cell of each row, and a row of its
// own for each new value of a categorized first column. Titles and the
// names in links are escaped for HTML; cell texts are escaped as they are
// written.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/iter_run.h"
#include "format/statuses.h"
#include "render/render.h"
#include "richtext/construct/construct.h"
#include "session/session.h"

namespace {

constexpr size_t kCategoryMax = 63;
constexpr uint32_t kRowFlushSize = 2048;
constexpr uint16_t kAlternateRows = 0x80;

view_table& View(iter_run& run) { return run.view; }

std::string HexColour(uint32_t red, uint32_t green, uint32_t blue) {
  char text[8];
  snprintf(text, sizeof text, "#%02x%02x%02x", red & 0xFF, green & 0xFF, blue & 0xFF);
  return text;
}

std::string PaletteText(uint16_t index) {
  const uint32_t rgb = PaletteColor(index);
  return HexColour(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// A stored colour value: a flag word, then red, green and blue.
std::string ValueText(const uint8_t* value) { return HexColour(value[2], value[3], value[4]); }

double Inches(const view_column& column) { return column.width * 8.0 / 1440.0; }

// "font-size:..pt;color:rgb(..);" and the bold and italic words of a font.
std::string FontStyle(uint32_t font) {
  const uint32_t rgb = PaletteColor(FontIdColor(font));
  char text[160];
  snprintf(text, sizeof text, "font-size:%dpt;color:rgb(%d,%d,%d);%s%s", FontIdPointSize(font),
           static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF),
           (FontIdAttributes(font) & 0x01) ? "font-weight:bold;" : "",
           (FontIdAttributes(font) & 0x02) ? "font-style: italic;" : "");
  return text;
}

// An empty cell of the column's width and font, or of its width and
// another column's font.
void EmptyCell(iter_run& run, const view_column& column, uint32_t font) {
  AppendFormat(run, "<td style=\"width: %4.2fin;%s\">&nbsp;</td>", Inches(column), FontStyle(font).c_str());
}

void ReadColours(iter_run& run, const view_format& format) {
  view_table& v = View(run);
  const std::string background =
      format.has_extended_colours ? ValueText(format.background_value) : PaletteText(format.background);
  const std::string alternate =
      format.has_extended_colours ? ValueText(format.alternate_background_value) : PaletteText(format.alternate_background);
  snprintf(v.background, sizeof v.background, "%s", background.c_str());
  snprintf(v.alternate, sizeof v.alternate, "%s", alternate.c_str());
  v.alternate_rows = (format.table_flags & kAlternateRows) != 0;
}

void ReadColumns(iter_run& run, view_format& format) {
  view_table& v = View(run);
  char value[kOptionValueMax + 1] = {};
  const bool restricted = PairText(run, "RestrictToCategory=", value, kOptionValueMax) != nullptr;
  v.columns = run.view_name && run.view_name[0]
                  ? ReadViewColumns(run.session, run.run_db, run.view_name, &format, 0, restricted ? 1 : 0)
                  : nullptr;
  for (view_column* column = v.columns; column; column = column->next) {
    if (column != v.columns) column->categorized = 0;
    if (!v.link_column && column != v.columns && column->values_as_links) v.link_column = column->column_number;
  }
}

void ReadLink(iter_run& run) {
  view_table& v = View(run);
  char value[kOptionValueMax + 1] = {};
  std::string base;
  if ((PairText(run, "HREFBase=", value, 254) && value[0]) ||
      (PairText(run, "IncludeLink=", value, 10) && PairText(run, "LinkURLDirectory=", value, 254)))
    base = value;
  if (!base.empty() && base.back() != '/') base += '/';
  v.link_base = HTMLEscaped(run, base);
  if (!PairText(run, "LinkExtension=", value, 7) || !value[0]) std::strcpy(value, "html");
  v.link_extension = HTMLEscaped(run, value[0] == '.' ? value + 1 : value);
}

void WritePageHead(iter_run& run) {
  char charset[kOptionValueMax + 1] = {};
  if (!PairText(run, "Charset=", charset, 64) || !charset[0]) std::strcpy(charset, "UTF-8");
  const std::string charset_text = HTMLEscaped(run, charset);
  Append(run, "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
  const size_t name_length = run.view_name ? std::strlen(run.view_name) : 0;
  if (name_length >= 1 && name_length <= 199) {
    const std::string title = HTMLEscaped(run, run.view_name);
    AppendFormat(run,
                 "<html><head><title>%s (view)</title><meta http-equiv=\"content-type\" content=\"text/html; "
                 "charset=%s\"  /></head><body style=\"font-family:Arial,sans-serif;\">",
                 title.c_str(), charset_text.c_str());
    AppendFormat(run, "<h3 style=\"border-bottom: 1px solid #00AA00;\">%s</h3>", title.c_str());
  } else {
    AppendFormat(run,
                 "<html><head><title>Document View</title><meta http-equiv=\"content-type\" content=\"text/html; "
                 "charset=%s\"  /></head><body>",
                 charset_text.c_str());
  }
}

void WriteTitleRow(iter_run& run, const view_format& format) {
  const bool header_colour = format.has_extended_colours && (format.header_background_value[0] & 0x01);
  AppendFormat(run, "<tr bgcolor=\"%s\">",
               header_colour ? ValueText(format.header_background_value).c_str() : "#f0f0f0");
  for (const view_column* column = View(run).columns; column; column = column->next) {
    const std::string title = column->title[0] && !column->categorized ? HTMLEscaped(run, column->title) : "&nbsp;";
    AppendFormat(run, "<td style=\"width: %4.2fin;font-size:%dpt;font-weight:bold;\">%s</td>", Inches(*column),
                 FontIdPointSize(column->font), title.c_str());
  }
  Append(run, "</tr>");
}

uint16_t ColumnsFrom(const view_column* column) {
  uint16_t n = 0;
  for (; column; column = column->next) ++n;
  return n;
}

const char* NextRowColour(view_table& v) {
  const char* colour = (v.alternate_rows && v.toggle) ? v.alternate : v.background;
  v.toggle = !v.toggle;
  return colour;
}

bool LinkHere(const view_table& v) {
  if (!v.link_pending) return false;
  const view_column* c = v.column;
  return !c || c->values_as_links || (!c->categorized && c->column_number >= v.link_column);
}

void OpenLink(iter_run& run) {
  view_table& v = View(run);
  if (!v.link_base.empty()) AppendFormat(run, "<a href=\"%s%s\">", v.link_base.c_str(), run.unid_text);
  else AppendFormat(run, "<a href=\"%s.%s\">", run.unid_text, v.link_extension.c_str());
  v.link_open = true;
  v.link_pending = false;
  v.link_at = run.used;
  v.link_hand_ons = run.hand_ons;
}

void CloseLink(iter_run& run) {
  view_table& v = View(run);
  if (!v.link_open) return;
  // Nothing written since the start tag: the buffer is where it was then.
  if (run.used == v.link_at && run.hand_ons == v.link_hand_ons) Append(run, "[Link]");
  Append(run, "</a>");
  v.link_open = false;
}

// The category cell after its value: emptied when the category is the
// previous row's, else the category keeps a row of its own. A value so long
// that the buffer went out before its end cannot be taken back: its cell
// then stands in a row of its own as a new category would.
void EndCategoryCell(iter_run& run) {
  view_table& v = View(run);
  const view_column& column = *v.column;
  v.keying = false;
  const std::string value = v.category_key;
  const bool in_buffer = run.hand_ons == v.category_hand_ons && v.category_at <= run.used;
  if (value == v.last_category && in_buffer) {
    run.used = v.category_at;
    run.buffer[run.used] = '\0';
    EmptyCell(run, column, column.font);
    return;
  }
  snprintf(v.last_category, sizeof v.last_category, "%s", value.c_str());
  AppendFormat(run, "</td></tr><tr bgcolor=\"%s\">", NextRowColour(v));
  ++run.rows;
  for (const view_column* c = v.columns; c; c = c->next) {
    EmptyCell(run, *c, column.font);
    if (c == v.column) break;
  }
}

void MoveToNextColumn(view_table& v) {
  v.next_column = v.column ? v.column->next : nullptr;
  v.column = nullptr;
}

}  // namespace

uint16_t WriteViewTableStart(iter_run& run) {
  view_table& v = View(run);
  v.embedded = PairYesNo(run, "EmbeddedView=", false);
  view_format format{};
  ReadColumns(run, format);
  ReadLink(run);
  if (!v.embedded) WritePageHead(run);
  Append(run, "<table style=\"border:none;padding:0;border-spacing:0;width:100%;border-collapse:collapse;\">");
  if (run.field_titles) WriteTitleRow(run, format);
  ReadColours(run, format);
  return 0;
}

uint16_t WriteViewRow(iter_run& run) {
  view_table& v = View(run);
  if (v.row_open) Append(run, "</tr>");
  FlushOutput(run);
  AppendFormat(run, "<tr bgcolor=\"%s\">", NextRowColour(v));
  v.row_open = true;
  v.link_pending = true;
  v.cell_open = false;
  v.column = nullptr;
  v.next_column = v.columns;
  return 0;
}

void ViewCellStart(iter_run& run) {
  view_table& v = View(run);
  v.keying = false;
  if (v.cell_open) {
    CloseLink(run);
    Append(run, "</td>");
    v.cell_open = false;
    MoveToNextColumn(v);
  }
  v.column = v.next_column;
  const view_column* c = v.column;
  if (!c) {
    Append(run, "<td>");
  } else if (c->categorized) {
    v.category_at = run.used;
    v.category_hand_ons = run.hand_ons;
    AppendFormat(run, "<td style=\"%s\"", FontStyle(c->font).c_str());
    const uint16_t span = ColumnsFrom(c);
    if (span >= 2) AppendFormat(run, " colspan=%d>", span);
    else Append(run, ">");
  } else {
    AppendFormat(run, "<td style=\"width: %4.2fin;%s\">", Inches(*c), FontStyle(c->font).c_str());
  }
  v.cell_open = true;
  if (LinkHere(v)) OpenLink(run);
  if (c && c->categorized) {
    v.category_key.clear();
    v.keying = true;
  }
}

void KeepCategoryKey(view_table& v, const char* text, size_t length) {
  if (v.category_key.size() < kCategoryMax)
    v.category_key.append(text, std::min(length, kCategoryMax - v.category_key.size()));
}

void ViewCellEnd(iter_run& run, bool written) {
  view_table& v = View(run);
  CloseLink(run);
  if (written && v.column && v.column->categorized) {
    EndCategoryCell(run);
  } else {
    v.keying = false;
    if (!written && v.cell_open) Append(run, "</td>");
  }
  v.cell_open = false;  // a value cell is ended by the next start tag or the row end
  MoveToNextColumn(v);
}

void ViewRowEnd(iter_run& run) {
  view_table& v = View(run);
  if (v.cell_open) {
    CloseLink(run);
    Append(run, "</td>");
    v.cell_open = false;
  }
  if (v.row_open) Append(run, "</tr>");
  v.row_open = false;
  if ((run.file && run.used > kRowFlushSize) ||
      (!run.file && run.event_output && (!run.block_size || run.used >= run.block_size)))
    FlushOutput(run);
}

void ViewTableEnd(iter_run& run) {
  view_table& v = View(run);
  if (v.cell_open) Append(run, "</td>");
  if (v.row_open) Append(run, "</tr>");
  v.cell_open = v.row_open = false;
  Append(run, "</table>");
  if (!v.embedded) Append(run, "</body></html>");
}

void ReleaseViewTable(iter_run& run) {
  if (run.view.columns) FreeViewColumns(run.session, run.view.columns);
  run.view.columns = nullptr;
}
