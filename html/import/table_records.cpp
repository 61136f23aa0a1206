// The record skeleton of one table: its paragraph, the table extension
// (with a border group when the table has borders), the table begin, a cell
// with its own paragraph and an empty text record for every grid position,
// the table end and the paragraph after the table.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "html/import/borders.h"
#include "html/import/css_fonts.h"
#include "html/import/import_context.h"
#include "html/import/import_paragraphs.h"
#include "html/import/import_sink.h"
#include "html/import/node_helpers.h"
#include "html/import/rendered_tables.h"
#include "html/import/style_value.h"
#include "html/import/table_state.h"
#include "html/parser/parser.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr float kTwipsPerInch = 1440.0f;
constexpr uint16_t kLeftMargin = 1440;
constexpr uint16_t kFitLeftMargin = 1080;
constexpr uint16_t kPageRight = 12240;
constexpr uint16_t kAlignRight = 15840;
constexpr float kUnreadableTableInches = 12.0f;
constexpr uint16_t kCellPabFlags = 0x186;
constexpr uint16_t kCellPabFlags2 = 0x8494;
constexpr uint16_t kCellPabFullWidth = 0x300;
constexpr uint16_t kTableCentred = 0x1000;
constexpr uint16_t kTableRightAligned = 0x20;
// A column's share is its width times this, divided by the table's width: 3600 of 14400 twips
// gives 7200. The product of a 16-bit width and 28800 still fits in 32 bits.
constexpr uint32_t kShareOfFullWidth = 28800;
constexpr uint32_t kLargestCellEdge = 65535;

// Collects the first failure of the skeleton's records.
struct Writer {
  html_import_context* import;
  plat::STATUS first_failure = 0;
  void Put(const uint8_t* record, uint16_t signature, uint32_t length) {
    Keep(AppendImportedRecord(record, signature, length, import));
  }
  // Later failures are dropped and writing goes on after the first one, so the caller has to look
  // at first_failure at the end.
  void Keep(plat::STATUS status) {
    if (status && !first_failure) first_failure = status;
  }
  // Here the signature and the length take one byte each, whereas the paragraph definition and the
  // table extension use a word for each.
  void Paragraph() {
    const uint8_t record[2] = {uint8_t(kSigParagraph), 2};
    Put(record, kSigParagraph, 2);
  }
  void Reference(uint16_t id) {
    uint8_t record[4] = {uint8_t(kSigPabReference), 4};
    WriteWord(record + kPabRefId, id);
    Put(record, kSigPabReference, 4);
  }
  void EmptyText() { Keep(AppendImportedText("", 0, nullptr, import)); }
};

bool IsEither(const html_node* node, std::initializer_list<const html_tag*> tags) {
  for (const html_tag* tag : tags)
    if (IsElementOf(node, tag)) return true;
  return false;
}

// The computed style wins over the width attribute, and an empty string means that neither is
// given. The text is copied into a string because the style value is released on return.
std::string WidthText(const html_import_context* import, html_node* table) {
  const StyleValue css = ElementStyleOf(import, table, "width");
  if (css) return css.get();
  const char* attribute = GetAttributeValue(table, "width");
  return attribute ? attribute : "";
}

uint16_t InchesToTwips(double inches) {
  // Adding a half rounds to the nearest twip. The clamp has to come before the cast, since
  // converting a double outside the range of uint16_t is undefined.
  const double twips = inches * kTwipsPerInch + 0.5;
  return uint16_t(twips < 0 ? 0 : twips > 65535 ? 65535 : twips);
}

// An option's number of inches as twips; false when the option is absent,
// or reads as "nan" (a number to the C library, none to the caller).
bool OptionInches(const html_import_context* import, const char* key, uint16_t* twips) {
  char value[kOptionValueMax + 1];
  if (!import->options || !GetOptionValue(import->options, key, value)) return false;
  double inches = 0;
  // On failure *twips is left as it was, so a caller's default survives.
  if (!LeadingNumber(value, &inches)) return false;
  *twips = InchesToTwips(inches);
  return true;
}

// The left margin that the paragraph before the table gives it. The
// definition is looked up by its ID, not by walking back through the list:
// a page of many tables would walk it once per table.
uint16_t MarginOfParagraph(const html_import_context* import, const cdrecord_info* reference) {
  // Only a paragraph reference leads to a definition. With null, another kind of record or a
  // reference too short to hold an ID, the default inch is used.
  if (!reference || reference->record_type != kSigPabReference || reference->record_length < 4) return kLeftMargin;
  const cdrecord_info* pab = ImportedDefinitionNode(import, ReadWord(reference->data + kPabRefId));
  if (!pab) return kLeftMargin;
  const uint8_t* d = pab->data;
  const uint16_t flags2 = ReadWord(d + kPabFlags2);
  // The two flagged margins lie far back in the record, so each is read only when the record is
  // long enough to hold it. A flag on a shorter record is passed over and the next test decides.
  if ((flags2 & 0x10) && pab->record_length >= 76) return ReadWord(d + 74);
  if ((flags2 & 4) && pab->record_length >= 72) return ReadWord(d + 70);
  // These are the bits that kCellPabFullWidth sets on the cell paragraphs of a full-width table.
  // Their plain margins are not taken over.
  if (flags2 & 0x300) return kLeftMargin;
  // A first-line margin above zero is preferred to the left margin, which is read only when the
  // first line has none.
  if (ReadWord(d + kPabFirstLineMargin) > 0) return ReadWord(d + kPabFirstLineMargin);
  return ReadWord(d + kPabLeftMargin);
}

// A percentage width of a nested table: of the cell or paragraph it
// stands in.
bool EnclosingWidth(const cdrecord_info* from, double percent, uint16_t* width) {
  // The search goes back from the insertion point to the nearest cell or paragraph definition with
  // a positive width. A cell from 1440 to 5760 and 50 percent give 4320 / 2 = 2160 twips.
  for (const cdrecord_info* node = from; node; node = node->prev) {
    const bool cell = node->record_type == kSigTableCell || node->record_type == kSigNestedTableCell;
    uint16_t left = 0, right = 0;
    if (cell && node->record_length >= 8) {
      left = ReadWord(node->data + table_cell::kLeft);
      right = ReadWord(node->data + table_cell::kRight);
    } else if (node->record_type == kSigPabDefinition && node->record_length >= 18) {
      left = ReadWord(node->data + kPabLeftMargin);
      right = ReadWord(node->data + kPabRightMargin);
    } else {
      continue;
    }
    if (right > left) {
      // A share that is not a number, or below nothing, is no width; a
      // share past what a width holds is as wide as it can be.
      const double share = (right - left) * percent / 100.0;
      // The test is written as a negation so that NaN, which fails any comparison, is turned away
      // here and does not reach the cast.
      if (!(share >= 0)) return false;
      *width = uint16_t(share > 65535 ? 65535 : share);
      return true;
    }
    // A cell whose edges leave no width ends the search, while a paragraph definition without one
    // lets it go on to earlier records.
    if (cell) return false;
  }
  return false;
}

// "CellBorder=": four positions (top, bottom, left, right), each 0, 1 or 2,
// or -1 when not given. A character of no meaning, or the end of the value,
// repeats the position before it; once a position is not given, none after
// it is.
void CellBorderCode(const html_import_context* import, int code[4]) {
  // The value -1 stands for "not given" and remains in all four positions when the option is
  // missing. ApplyCellBorderCode treats it like 0.
  for (int i = 0; i < 4; ++i) code[i] = -1;
  char value[kOptionValueMax + 1];
  if (!import->options || !GetOptionValue(import->options, "CellBorder=", value)) return;
  const size_t length = std::strlen(value);
  for (int i = 0; i < 4; ++i) {
    // Traces: "12" gives 1, 2, 2, 2, and "1x0" gives 1, 1, 0, 0. An empty value, or one that
    // starts with an unknown character, stops here at the second position with all four at -1.
    if (i > 0 && code[i - 1] < 0) return;
    const char c = size_t(i) < length ? value[i] : '\0';
    if (c == '0' || c == 'N' || c == 'n') code[i] = 0;
    else if (c == '1' || c == 'S' || c == 's') code[i] = 1;
    else if (c == '2' || c == 'D' || c == 'd') code[i] = 2;
    else code[i] = i > 0 ? code[i - 1] : -1;
  }
}

// The cell template's borders from the code: styles two bits a side (left
// 0-1, right 2-3, top 4-5, bottom 6-7), widths four bits a side.
void ApplyCellBorderCode(const int code[4], uint8_t* cell) {
  // The tables turn the option's order of sides into the record's bit positions. Code 1, 2, 0, 1
  // gives style byte 0x10 + 0x80 + 0x04 = 0x94 and width word 0x0100 + 0x2000 + 0x0010 = 0x2110.
  static const int kStyleShift[4] = {4, 6, 0, 2};   // top, bottom, left, right
  static const int kWidthShift[4] = {8, 12, 0, 4};
  uint16_t widths = 0;
  for (int i = 0; i < 4; ++i) {
    if (code[i] <= 0) continue;
    // The bits are added with OR, so the cell's border byte has to be zero on entry. ConvertTable
    // sees to that by starting each cell from a zeroed array.
    cell[table_cell::kBorders] |= uint8_t(code[i] << kStyleShift[i]);
    widths |= uint16_t(code[i] << kWidthShift[i]);
  }
  WriteWord(cell + table_cell::kBorderWidths, widths);
}

// The first row found speaks for the whole table. Its min-height is preferred to its height, and 0
// means that no minimum is to be written.
uint16_t MinimumRowHeight(const html_import_context* import, html_node* table) {
  html_node* row = FindNamedNode(table->first_child, "tr", nullptr, nullptr, nullptr);
  if (!row) return 0;
  const StyleValue minimum = ElementStyleOf(import, row, "min-height");
  const StyleValue plain = minimum ? StyleValue(nullptr, 0) : ElementStyleOf(import, row, "height");
  const StyleValue& height = minimum ? minimum : plain;
  if (!height) return 0;
  const float multiplier = import->pixel_multiplier > 0 ? import->pixel_multiplier : 15.0f;
  // The leading number is taken as pixels: "40px" at the fallback of 15 twips a pixel gives 600.
  // Results of zero or less, or of 21 inches and more, count as no height, which also keeps the
  // cast within 16 bits.
  const double twips = std::strtod(height.get(), nullptr) * multiplier;
  return twips > 0 && twips < 21 * kTwipsPerInch ? uint16_t(twips) : 0;
}

// The table's own align attribute decides before its surroundings do: align="left" inside a center
// element gives 0, not centred. Only without that attribute does a center or div parent count, and
// only the direct parent is looked at.
uint16_t TableAlignment(html_node* table) {
  const char* align = GetAttributeValue(table, "align");
  html_node* parent = table->parent;
  if (!align && IsElementOf(parent, g_tags.center)) return kTableCentred;
  if (!align && IsElementOf(parent, g_tags.div)) align = GetAttributeValue(parent, "align");
  if (!align) return 0;
  if (CompareAsciiNoCase(align, "center") == 0) return kTableCentred;
  if (CompareAsciiNoCase(align, "right") == 0) return kTableRightAligned;
  return 0;
}

// The spacing words of the table begin from an option in inches, else the
// attribute in pixels of 20 twips.
uint16_t Spacing(const html_import_context* import, html_node* table, const char* key, const char* attribute) {
  uint16_t twips = 0;
  // An option that reads as a number wins even when it is 0; the attribute is looked at only when
  // the option gives nothing.
  if (OptionInches(import, key, &twips)) return twips;
  const char* value = GetAttributeValue(table, attribute);
  const long pixels = value ? std::strtol(value, nullptr, 10) : 0;
  // The limit of 3000 pixels keeps the product in a word: 2999 * 20 = 59980. Negative, zero and
  // larger values give no spacing.
  return uint16_t(pixels > 0 && pixels < 3000 ? pixels * 20 : 0);
}

// The node whose style gives the labels of the renderer's tabbed or caption
// table their font, when the table is one and its label row shows one.
html_node* LabelFontNode(const html_import_context* import, const import_table_state* tables, int level,
                         html_node* table) {
  // Both row tests get a null text buffer, so they only look for the span. It can be null even for
  // a matching row, when no span is found for the label, and then no font record is written.
  html_node* node = nullptr;
  if (tables->tabbed[level]) (void)IsTabLabelRow(import, table->first_child, nullptr, &node);
  else if (tables->caption[level]) (void)IsCaptionTableRow(import, table->first_child, nullptr, &node);
  return node;  // the answers say only whether the row is one; the node is what counts here
}

// The tab record that carries the labels' font and colour.
void PutLabelFont(Writer& out, rtaction_info* context, html_node* node) {
  uint8_t record[table_tabs::kLength] = {};
  WriteWord(record, kSigTabs);
  WriteWord(record + 2, uint16_t(table_tabs::kLength));
  WriteWord(record + table_tabs::kFontPresent, table_tabs::kFontVersion);
  // Font and colour start at zero, so the record holds defined bytes even where the style sets
  // neither.
  uint32_t font = 0;
  ColorValue colour{};
  CalcFontIdFromStyle(context, out.import, node, &font, &colour, 1);
  WriteDword(record + table_tabs::kFont, font);
  WriteWord(record + table_tabs::kFontColour, colour.flags);
  record[table_tabs::kFontColour + 2] = colour.red;
  record[table_tabs::kFontColour + 3] = colour.green;
  record[table_tabs::kFontColour + 4] = colour.blue;
  out.Put(record, kSigTabs, table_tabs::kLength);
}

// A page made for the way back says in the table's own style whether its
// cells were spaced as the version 4 editor did.
void KeepSpacingVersion(const html_import_context* import, html_node* table, uint8_t* pretable) {
  if (!(import->import_flags & kImportRoundtrip)) return;
  const StyleValue spacing = InlineStyleOf(table, "--dompretable");
  // Without the property the flags stay as the options left them. With it, the spacing bit is set
  // or cleared outright, so this has to run after ParseTableProperties has worked on the
  // extension.
  if (!spacing) return;
  uint32_t flags = ReadDword(pretable + table_extension::kFlags);
  if (FindNoCase(spacing.get(), "v4spacing")) flags |= table_extension::kV4Spacing;
  else flags &= ~table_extension::kV4Spacing;
  WriteDword(pretable + table_extension::kFlags, flags);
}

// The edges of a cell are words of twips: columns wider than what is left
// after the first cell's left edge and the gaps between the cells are
// narrowed alike, so that no edge passes the largest a word holds.
void FitColumnsToEdges(uint16_t* widths, int columns, uint32_t start) {
  uint64_t sum = 0;
  for (int k = 0; k < columns; ++k) sum += widths[k];
  const uint64_t used = uint64_t(start) + uint64_t(kCellGap) * uint64_t(columns > 0 ? columns - 1 : 0);
  const uint64_t room = used < kLargestCellEdge ? kLargestCellEdge - used : 0;
  // This return also covers a sum of zero, so the division below has a divisor above zero.
  if (sum <= room) return;
  // With room for 60000 and a sum of 80000, a column of 40000 becomes 30000. Division rounds down,
  // so the narrowed widths together do not pass the room; when the start and gaps use it all up,
  // each column becomes 0.
  for (int k = 0; k < columns; ++k) widths[k] = uint16_t(uint64_t(widths[k]) * room / sum);
}

// The clamp is still needed after FitColumnsToEdges, because the start and the gaps alone can pass
// 65535 even with columns of no width.
uint16_t CellEdgeTwips(uint32_t twips) { return uint16_t(twips < kLargestCellEdge ? twips : kLargestCellEdge); }

bool OmitsTrailingParagraph(html_node* table) {
  const auto starts_block = [](const html_node* node) {
    return IsEither(node, {g_tags.div, g_tags.p, g_tags.h1, g_tags.h2, g_tags.h3});
  };
  // The first case looks at the node right after the table. The second is a table alone in its div
  // or p, where the node after that parent counts instead.
  if (starts_block(table->next)) return true;
  html_node* parent = table->parent;
  return !table->previous && !table->next && IsEither(parent, {g_tags.div, g_tags.p}) && starts_block(parent->next);
}

}  // namespace

// This is a search for the key anywhere in the options text, ignoring case. The value is not read,
// so a key with an empty value counts as given, and a key passed without "=" also matches longer
// names that contain it.
bool ImportOptionGiven(const html_import_context* import, const char* key) {
  return import->options && FindNoCase(import->options, key) != nullptr;
}

// Writes the whole skeleton of the table at import->table_level, in the order the records must
// stand. The grid and the saved paragraph of that level have to be filled in beforehand; widths,
// the fixed and full-width marks and the table's end are left in the shared table state. After the
// checks at the top, a failed record does not stop the work: the remaining records are still tried
// and the first failure is returned.
[[nodiscard]] plat::STATUS ConvertTable(uint8_t columns, uint8_t rows, html_import_context* import,
                                        rtaction_info* context, html_node* table, int32_t) {
  import_table_state* tables = ImportTables(import);
  if (!tables) return kStatusOutOfMemory;
  const int level = import->table_level;
  // Level 1 is the outermost table and 2 and up are nested. The lower bound also keeps the level -
  // 1 lookup for the enclosing table inside the array.
  if (level < 1 || level >= kTableLevels || !table) return kStatusBadInput;
  if (!columns) columns = 1;
  const bool nested = level >= 2;
  Writer out{import};
  // This is a reference into the shared state: what is assigned to it is what a nested table later
  // reads as the width of the table around it.
  uint16_t& width = tables->table_width[level];
  width = kFullTableWidth;
  tables->full_width = 0;
  // Table width.
  bool fixed = false;
  const std::string width_text = WidthText(import, table);
  if (!width_text.empty() && width_text.find('%') == std::string::npos) {
    // Text without a percent sign makes the width fixed. A percentage does so only for a nested
    // table whose surroundings have a width; an outermost table at "60%" keeps the full default
    // width and is not fixed.
    fixed = true;
    width = InchesToTwips(CssLengthToInches(import, width_text.c_str(), kUnreadableTableInches));
  } else if (!width_text.empty()) {
    if (nested && import->insertion_point &&
        EnclosingWidth(import->insertion_point, std::strtod(width_text.c_str(), nullptr), &width))
      fixed = true;
    // Only exactly "100%" marks the table as full width, which later adds the fit flags, the
    // cells' width shares and the paragraph bits.
    if (CompareAsciiNoCase(width_text.c_str(), "100%") == 0) tables->full_width = 1;
  }
  // A nested table is cut to the width of the table around it, and the cut width then counts as
  // fixed, so that the extent below is taken from it.
  if (nested && width > tables->table_width[level - 1]) {
    width = tables->table_width[level - 1];
    fixed = true;
  }
  tables->fixed_width = fixed;
  ComputeColumnWidths(import, table, columns);

  // The paragraph that holds the table.
  bool group = false;
  cdrecord_info* point = import->insertion_point;
  // An eight-byte text record right behind a paragraph reference, in one of these blocks, means
  // that a paragraph is open and still empty. The table takes it over instead of starting another.
  if (point && point->record_type == kSigText && point->record_length == 8 && point->prev &&
      point->prev->record_type == kSigPabReference &&
      IsEither(table->parent, {g_tags.div, g_tags.p, g_tags.center, g_tags.ol, g_tags.ul})) {
    // The reference has to be fetched before the text record is dropped, since it is reached
    // through that record.
    cdrecord_info* reference = point->prev;
    DropImportedRecord(import, point);
    import->insertion_point = reference;
    group = true;
  } else {
    char value[kOptionValueMax + 1];
    uint16_t id = 0;
    // The option comes first, then the paragraph saved for this level, then 1. An option of "0" or
    // "70000" gives 1 and does not fall back to the saved paragraph.
    if (import->options && GetOptionValue(import->options, "PABID=", value)) {
      const unsigned long given = std::strtoul(value, nullptr, 10);
      id = given <= UINT16_MAX ? uint16_t(given) : 0;  // past 16 bits it names no definition
      if (!id) id = 1;
    }
    if (!id) id = tables->saved_pab[level];
    if (!id) id = 1;
    out.Paragraph();
    out.Reference(id);
  }
  // A tabbed table's header always stands in a group.
  if (tables->tabbed[level]) group = true;
  html_node* label_font = LabelFontNode(import, tables, level, table);
  // This has to be taken before the group's begin record is written. The margin is read through it
  // further down, and only a paragraph reference yields one.
  cdrecord_info* before_table = import->insertion_point ? import->insertion_point : import->last_record;
  const std::string borders = CalcBorderSetFromHTML(import, table, 1);
  // From here on group does not change, so the begin record written here is matched by the end
  // record after the extension.
  if (group || !borders.empty()) {
    group = true;
    out.Keep(AppendImportedBegin(kSigPreTable, 1, import));
  }

  // The table extension.
  uint8_t pretable[table_extension::kHead] = {};
  WriteWord(pretable, kSigPreTable);
  WriteWord(pretable + 2, table_extension::kHead);
  pretable[table_extension::kRows] = rows;
  pretable[table_extension::kColumns] = columns;
  const uint16_t row_height = MinimumRowHeight(import, table);
  if (row_height) WriteWord(pretable + table_extension::kMinRowHeight, row_height);
  if (tables->full_width) WriteDword(pretable + table_extension::kFlags, table_extension::kFit);
  // The options are parsed into a record that already holds the values taken from the page, and
  // the record is appended only after the later steps have finished its flags.
  out.Keep(ParseTableProperties(import->session, context, kSigPreTable, pretable, sizeof pretable,
                                import->options ? import->options : "", 0));
  KeepSpacingVersion(import, table, pretable);
  uint16_t margin = kLeftMargin;
  if (!OptionInches(import, "TableMarginLeft=", &margin)) margin = MarginOfParagraph(import, before_table);
  // The extent is the table's width in twips: a fixed width as it is, else the distance from the
  // margin to the right edge. A TableMarginRight of 7 inches with a one-inch margin gives 10080 -
  // 1440 = 8640. The comparisons keep the subtraction from wrapping below zero.
  uint16_t extent = 0;
  if (fixed && width > 0) {
    extent = width;
  } else if (OptionInches(import, "TableMarginRight=", &extent)) {
    extent = uint16_t(extent > margin ? extent - margin : 0);
  } else {
    extent = uint16_t(margin < kPageRight ? kPageRight - margin : 0);
  }
  char fit[kOptionValueMax + 1];
  if (import->options && GetOptionValue(import->options, "TableWidth=", fit) &&
      CompareAsciiNoCase(fit, "FIT_TO_WINDOW") == 0) {
    // A fixed width keeps its margin and extent even when the table is to fit the window; only the
    // flag is added.
    if (!(fixed && width > 0)) {
      margin = kFitLeftMargin;
      extent = kFullTableWidth;
    }
    WriteDword(pretable + table_extension::kFlags, ReadDword(pretable + table_extension::kFlags) | table_extension::kFit);
  }
  out.Put(pretable, kSigPreTable, table_extension::kHead);
  // The node is tied to the extension record just appended, so this has to stay directly behind
  // that call.
  table->import_record = import->insertion_point ? import->insertion_point : import->last_record;

  if (group) {
    if (label_font) PutLabelFont(out, context, label_font);
    const std::string inner = CalcBorderSetFromHTML(import, table, 0);
    // A border record is written only when the page gives a border set and the options name a
    // colour, effect or thickness. Both are parsed into the same record, the options first and the
    // page's set after them.
    if (!inner.empty() && (ImportOptionGiven(import, "BorderColor=") || ImportOptionGiven(import, "BorderEffects=") ||
                     ImportOptionGiven(import, "BorderThickness"))) {
      uint8_t border_record[border::kLength] = {};
      WriteWord(border_record, kSigBorder);
      WriteWord(border_record + 2, border::kLength);
      out.Keep(ParseBorderProperties(import->session, kSigBorder, border_record, import->options, 1));
      out.Keep(ParseBorderProperties(import->session, kSigBorder, border_record, inner.c_str(), 0));
      out.Put(border_record, kSigBorder, border::kLength);
    }
    out.Keep(AppendImportedEnd(kSigPreTable, 1, import));
  }

  // The table begin.
  uint8_t begin[table_begin::kLength] = {};
  begin[0] = uint8_t(nested ? kSigNestedTableBegin : kSigTableBegin);
  begin[1] = table_begin::kLength;
  WriteWord(begin + table_begin::kLeftMargin, margin);
  uint16_t column_spacing = Spacing(import, table, "cellspacing=", "cellspacing");
  uint16_t row_spacing = Spacing(import, table, "cellpadding=", "cellpadding");
  // Padding on the first cell replaces both spacings, even those given by options: its top padding
  // sets the rows and its right padding the columns.
  if (html_node* first_cell = FindNamedNode(table->first_child, "td", "th", nullptr, nullptr)) {
    if (const StyleValue top = ElementStyleOf(import, first_cell, "padding-top"))
      row_spacing = InchesToTwips(CssLengthToInches(import, top.get(), 0));
    if (const StyleValue right = ElementStyleOf(import, first_cell, "padding-right"))
      column_spacing = InchesToTwips(CssLengthToInches(import, right.get(), 0));
  }
  // Only the two inner spacings have a floor. A cellspacing of 1 gives 20 twips, written as 40
  // here and as 20 in the column spacing.
  WriteWord(begin + table_begin::kInnerHorizontal, column_spacing > 40 ? column_spacing : 40);
  WriteWord(begin + table_begin::kInnerVertical, row_spacing > 60 ? row_spacing : 60);
  WriteWord(begin + table_begin::kColumnSpacing, column_spacing);
  WriteWord(begin + table_begin::kRowSpacing, row_spacing);
  const uint16_t alignment = TableAlignment(table);
  uint16_t flags = table_begin::kCreated | alignment;
  if (!import->options || !import->options[0] || tables->without_caller_options || tables->full_width)
    flags |= table_begin::kFitWidth;
  WriteWord(begin + table_begin::kFlags, flags);
  out.Keep(ParseTableProperties(import->session, context, begin[0], begin, sizeof begin,
                                import->options ? import->options : "", 0));
  uint16_t cell_margin = margin;
  // Only the cells are moved for alignment; the table begin keeps the plain margin. With a margin
  // of 1440 and an extent of 5760, centring starts them at 1440 + 10080 / 2 = 6480 and right
  // alignment at 10080. The test on the sum keeps the extent below 15840, so the subtraction stays
  // positive.
  if (!nested && alignment && !tables->full_width && extent + margin < kAlignRight) {
    cell_margin = alignment == kTableCentred ? uint16_t(margin + (kAlignRight - extent) / 2) : uint16_t(kAlignRight - extent);
    if (cell_margin < kLeftMargin) cell_margin = kLeftMargin;
  }
  out.Put(begin, begin[0], table_begin::kLength);
  // The spacing is read back from the record because the options parsed into it may have changed
  // the value computed above.
  const uint16_t spacing = ReadWord(begin + table_begin::kColumnSpacing);

  // The cells.
  FindLargestPABID(context);
  int code[4];
  CellBorderCode(import, code);
  const table_grid& grid = tables->grids[level];
  uint16_t widths[kGridColumns];
  // The narrowing works on a copy, so the column widths in the shared state stay as they were
  // computed.
  std::memcpy(widths, tables->column_widths[level], sizeof widths);
  // The start includes the spacing because each cell edge below has it added as well.
  FitColumnsToEdges(widths, columns < kGridColumns ? columns : kGridColumns, uint32_t(cell_margin) + spacing);
  const uint8_t cell_signature = uint8_t(nested ? kSigNestedTableCell : kSigTableCell);
  char cell_colour[kOptionValueMax + 1];
  const bool colour_option = import->options && GetOptionValue(import->options, "CellColor=", cell_colour);
  for (int j = 0; j < rows && j < kGridRows; ++j) {
    // The running positions are 32 bits wide so that they can pass 65535 without wrapping before
    // CellEdgeTwips clamps them.
    uint32_t x = cell_margin, x2 = cell_margin;
    for (int k = 0; k < columns && k < kGridColumns; ++k) {
      const table_grid_cell& place = grid.cells[j][k];
      const uint16_t w = widths[k];
      uint8_t cell[table_cell::kLength] = {cell_signature, table_cell::kLength};
      cell[table_cell::kRow] = uint8_t(j);
      cell[table_cell::kColumn] = uint8_t(k);
      if (tables->full_width && width > 0) WriteWord(cell + table_cell::kWidthShare, uint16_t(uint32_t(w) * kShareOfFullWidth / width));
      const uint16_t left = CellEdgeTwips(x + spacing);
      // A span is carried by the last position it covers, and x2 does not advance over positions
      // marked as under a column span. With columns of 1000 and 2000 from 1440, the first one
      // marked and no spacing, the second cell's edge is past 2440 but its paragraph starts at
      // 1440.
      const uint16_t paragraph_left = CellEdgeTwips((place.column_span ? x2 : x) + spacing);
      const uint16_t right = CellEdgeTwips(x + spacing + w);
      WriteWord(cell + table_cell::kLeft, left);
      WriteWord(cell + table_cell::kRight, right);
      x += w + kCellGap;
      if (!(place.flags & kGridUnderColumnSpan)) x2 += w + kCellGap;
      cell[table_cell::kColumnSpan] = place.column_span ? place.column_span : 1;
      cell[table_cell::kRowSpan] = place.row_span ? place.row_span : 1;
      cell[table_cell::kFlags] = uint8_t(table_cell::kCreatedFlags | (place.flags & (kGridUnderColumnSpan | kGridUnderRowSpan)));
      ApplyCellBorderCode(code, cell);
      out.Put(cell, cell_signature, table_cell::kLength);
      // Each grid position, covered ones included, gets its own paragraph, definition, reference
      // and empty text. The definition goes in before the reference that names its ID.
      out.Paragraph();
      uint8_t pab[kPabRecordSize] = {};
      const uint16_t id = ++*ActionMaxPabId(context);
      WriteWord(pab, kSigPabDefinition);
      WriteWord(pab + 2, kPabRecordSize);
      WriteWord(pab + kPabId, id);
      if (left) {
        WriteWord(pab + kPabLeftMargin, paragraph_left);
        WriteWord(pab + kPabFirstLineMargin, paragraph_left);
      }
      WriteWord(pab + kPabRightMargin, right);
      WriteWord(pab + kPabFlags, kCellPabFlags);
      WriteWord(pab + kPabFlags2, uint16_t(kCellPabFlags2 | (tables->full_width ? kCellPabFullWidth : 0)));
      WriteWord(pab + 80, 100);
      WriteDword(pab + 82, 1);
      // These last fields are written at plain offsets and end at byte 90, so the record size must
      // not fall below that.
      WriteDword(pab + 86, 4);
      out.Put(pab, kSigPabDefinition, kPabRecordSize);
      out.Reference(id);
      out.EmptyText();
      uint16_t index = 0, colour_flags = 0;
      uint32_t rgb = 0;
      // A colour that cannot be parsed, or whose value is 0, writes no marker.
      if (colour_option && ParseColor(cell_colour, ClientPreference(import->session), &index, &rgb, &colour_flags) == 0 && rgb)
        out.Keep(AppendCDMarkerRecord(uint8_t(kSigCellColour), rgb, colour_flags, ActionWriter(context)));
    }
  }
  const uint8_t end[6] = {uint8_t(nested ? kSigNestedTableEnd : kSigTableEnd), 6};
  out.Put(end, end[0], 6);
  if (GetDebugLevel(import->session) > 2)
    LogText(0, "%s: Sig=%ld Len=%ld sizeof=%ld", nested ? "NestedTableEnd" : "TableEnd", long(end[0]), 6L, 6L);
  // The table's end is remembered only if the last record of the list is a table end; otherwise
  // the entry for this level keeps its earlier value.
  if (import->last_record && (import->last_record->record_type == kSigTableEnd ||
                              import->last_record->record_type == kSigNestedTableEnd))
    tables->table_end[level] = import->last_record;
  if (!OmitsTrailingParagraph(table)) {
    out.Paragraph();
    // After a table inside a cell the paragraph in force when it began comes
    // back, without the inch of indent a page's paragraph carries.
    uint16_t after = 0;
    if (nested) out.Keep(TableParagraphAfterBlock(context, import, &after));
    out.Reference(tables->saved_pab[level] ? tables->saved_pab[level] : 1);
    out.EmptyText();
  }
  return out.first_failure;
}

// Lists the records of the positions that a spanning cell covers, nearest first and without the
// cell itself. A span reaches up and left from its cell: row 1, column 2 with spans of 2 and 2
// yields (1,1), (0,2), (0,1). The pointers refer to records still in the list, and a cell without
// spans gives an empty result.
std::vector<cdrecord_info*> SpannedCellRecords(cdrecord_info* cell) {
  std::vector<cdrecord_info*> covered;
  const int row = cell->data[table_cell::kRow], column = cell->data[table_cell::kColumn];
  const int row_span = cell->data[table_cell::kRowSpan], column_span = cell->data[table_cell::kColumnSpan];
  if (row_span <= 1 && column_span <= 1) return covered;
  int depth = 0;
  for (cdrecord_info* node = cell->prev; node; node = node->prev) {
    const uint16_t s = node->record_type;
    // Walking backwards, a nested table is entered at its end record and left at its begin, so its
    // cells are met at depth 1 or more and skipped. A begin met at depth 0 belongs to the cell's
    // own table and stops the walk.
    if (s == kSigTableEnd || s == kSigNestedTableEnd) ++depth;
    else if ((s == kSigTableBegin || s == kSigNestedTableBegin) && --depth < 0) break;
    else if (depth == 0 && (s == kSigTableCell || s == kSigNestedTableCell) && node->record_length >= table_cell::kLength) {
      const int r = node->data[table_cell::kRow], c = node->data[table_cell::kColumn];
      if (r <= row && r > row - row_span && c <= column && c > column - column_span) covered.push_back(node);
    }
  }
  return covered;
}
