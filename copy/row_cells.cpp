// The cells of a row appended from a template row: the template's records
// that survive, each cell's new text and the cell options of its column.
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/row_cells.h"
#include "platform/charset.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

namespace tc = table_cell;

constexpr uint8_t kCellMerged = 0x08;
constexpr uint8_t kCellBackground = 0x01;
constexpr uint8_t kCellCentred = 0x20;
constexpr uint8_t kCellBottom = 0x80;
constexpr uint32_t kVertAlignKey = 10;  // strlen("VertAlign=")
constexpr uint16_t kBackgroundImageType = 3;
constexpr uint16_t kImageResourceClass = 19;
constexpr uint16_t kNoRowColumn = 0xFFFF;  // before the row's first cell: no column, no options

bool WithCellTexts(const rtaction_info* c) { return c->number3 == 0; }

// The column's option text, or null when it has none.
const char* ColumnOptions(const rtaction_info* c, uint16_t column) {
  if (column >= kTableLayoutColumns) return nullptr;
  const char* options = c->session->Globals->CellTexts[column];
  return options && *options ? options : nullptr;
}

// The option text holds no "=" at all: it is the cell's text.
bool IsPlainText(const char* options) { return !std::strchr(options, '='); }

struct OptionValue {
  bool found = false;
  char text[kOptionValueMax + 1] = "";
};
void ReadOption(const char* options, const char* key, OptionValue* value) {
  value->found = GetOptionValue(options, key, value->text) != 0;
  if (!value->found) value->text[0] = '\0';
}

bool ParseCellColour(const char* options, uint32_t client_preference, uint16_t* index, uint32_t* rgb, uint16_t* flags) {
  OptionValue colour;
  ReadOption(options, "CellColor=", &colour);
  if (!colour.found) return false;
  for (char* p = colour.text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
  *flags = 0;
  return ParseColor(colour.text, client_preference, index, rgb, flags) == 0;
}

void ApplyCellOptions(const char* options, uint32_t client_preference, uint8_t* cell, uint32_t length) {
  if (length <= tc::kFlags) return;  // a cell record cut short holds no flags to set
  uint16_t index = 0, flags = 0;
  uint32_t rgb = 0;
  if (length >= tc::kBackground + 2 && ParseCellColour(options, client_preference, &index, &rgb, &flags)) {
    WriteWord(cell + tc::kBackground, index);
    cell[tc::kFlags] |= kCellBackground;
  }
  const char* align = FindNoCase(options, "VertAlign=");
  if (!align) return;
  align += kVertAlignKey;
  if (StartsWithNoCase(align, nullptr, "Center")) cell[tc::kFlags] |= kCellCentred;
  else if (StartsWithNoCase(align, nullptr, "Bottom")) cell[tc::kFlags] |= kCellBottom;
}

[[nodiscard]] plat::STATUS CloseCellWithoutText(rtaction_info* c);

[[nodiscard]] plat::STATUS TakeCell(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                      RowRecord* outcome) {
  const bool merged = length > tc::kRowSpan && ((record[tc::kFlags] & kCellMerged) || record[tc::kRowSpan] > 1);
  if (merged) {
    c->writer.error_detail = kStatusMissingArgument;
    return kStatusBadInput;
  }
  *outcome = RowRecord::kWrite;
  if (!WithCellTexts(c)) return 0;
  if (plat::STATUS status = CloseCellWithoutText(c)) return status;
  c->row_first_paragraph = c->row_first_reference = c->row_first_text = 1;
  c->row_column = length > tc::kColumn ? record[tc::kColumn] : 0;
  const char* options = ColumnOptions(c, c->row_column);
  if (!options) return 0;
  std::vector<uint8_t> cell(record, record + length);
  ApplyCellOptions(options, ClientPreference(c->session), cell.data(), length);
  *outcome = RowRecord::kWritten;
  return AppendCDRecord(cell.data(), signature, length, &c->writer);
}

// The template's text record cut to its fixed part: the cell keeps the
// template's font and no text.
[[nodiscard]] plat::STATUS WriteEmptiedText(const uint8_t* record, uint32_t length, rtaction_info* c) {
  uint8_t header[kTextChars] = {};
  std::memcpy(header, record, length < kTextChars ? length : kTextChars);
  WriteWord(header + kRecordLengthField, uint16_t(kTextChars));
  return AppendCDRecord(header, kSigText, kTextChars, &c->writer);
}

// The template font with "TextFont=" applied; the extended colour it sets
// stays in the session state.
uint32_t CellFont(const char* options, uint32_t font_id, rtaction_info* c) {
  SessionGlobals* g = c->session->Globals;
  g->pending_colour = 0;
  g->text_colour_flags = 0;
  OptionValue text, font;
  ReadOption(options, "Text=", &text);
  ReadOption(options, "TextFont=", &font);
  if (!text.found || !font.found) return font_id;
  FontSpec specs[2];
  FontSpecGiven given[2];
  const FontFaceList faces = ItemFontFaces(c->chunk->Item);
  if (ParseFontSpec(font.text, nullptr, &faces, specs, given) == 0)
    ApplyFontSpec(&font_id, &g->pending_colour, &g->text_colour_flags, &specs[0], &given[0]);
  return font_id;
}

// The cell's text, whole: the value of "Text=", else the whole option text
// when it holds no "=", else none.
std::string CellText(const char* options) {
  if (IsPlainText(options)) return options;
  std::string value;
  (void)GetOptionValueWhole(options, "Text=", &value);  // no "Text=": no text
  return value;
}

// The text in as many text records as it needs, each cut between two
// characters; an empty text is one empty record.
[[nodiscard]] plat::STATUS AppendWholeText(const std::string& text, const uint8_t* header, cdwriter_info* w) {
  constexpr size_t kTextRoom = kLongestConvertible - kTextChars;  // the longest record the writer takes
  size_t at = 0;
  do {
    const std::string_view rest(text.data() + at, text.size() - at);
    size_t piece = plat::WholeCharacterLength(plat::CS_LMBCS, rest, kTextRoom);
    if (piece == 0) piece = std::min(rest.size(), kTextRoom);
    if (plat::STATUS status = AppendCDText(rest.data(), uint16_t(piece), header, w)) return status;
    at += piece;
  } while (at < text.size());
  return 0;
}

[[nodiscard]] plat::STATUS WriteCellText(const char* options, const uint8_t* header, rtaction_info* c) {
  const std::string cell_text = CellText(options);
  const SessionGlobals* g = c->session->Globals;
  cdwriter_info* w = &c->writer;
  if (!g->pending_colour) return AppendWholeText(cell_text, header, w);
  if (plat::STATUS status = AppendCDBegin(kSigText, 0, w)) return status;
  if (plat::STATUS status = AppendWholeText(cell_text, header, w)) return status;
  if (plat::STATUS status = AppendCDMarkerRecord(uint8_t(kSigColourMarker), g->pending_colour, g->text_colour_flags, w))
    return status;
  return AppendCDEnd(kSigText, 0, w);
}

[[nodiscard]] plat::STATUS WriteRowSettings(const char* options, rtaction_info* c, plat::STATUS status) {
  OptionValue value;
  ReadOption(options, "RowHeight=", &value);
  if (value.found) {
    const double twips = std::floor(1440.0 * std::strtod(value.text, nullptr));
    const uint16_t height = twips > 0 && twips < 65536 ? uint16_t(twips) : 0;
    uint8_t record[4] = {uint8_t(kSigRowHeight), 4};
    WriteWord(record + 2, height);
    status = AppendCDRecord(record, kSigRowHeight, sizeof record, &c->writer);
  }
  static const struct {
    const char* key;
    uint16_t kind;
  } kLabels[] = {{"TabLabel=", row_label::kTabLabel}, {"RowName=", row_label::kRowName}};
  for (const auto& label : kLabels) {
    ReadOption(options, label.key, &value);
    if (value.found) status = WriteRowLabelRecord(value.text, row_label::kTextMax, label.kind, &c->writer);
  }
  return status;
}

// The six texts, each cut at the option readers' 4,095 characters, always
// fit the record.
[[nodiscard]] plat::STATUS WriteCellAttributes(const char* options, rtaction_info* c) {
  const HtmlAttributeTexts texts = ReadHtmlAttributeTexts(options, "Cell", 0);
  static_assert(html_attributes::kHead + html_attributes::kCount * kOptionValueMax < 0xFFFF);
  std::vector<uint8_t> record(html_attributes::kHead + texts.total + 1, 0);
  WriteWord(record.data(), kSigCellHtmlAttributes);
  LayOutHtmlAttributes(record.data(), texts);
  const uint32_t length = html_attributes::kHead + texts.total;
  return AppendCDRecord(record.data(), kSigCellHtmlAttributes, length + (length & 1), &c->writer);
}

// The options that follow the cell's text, in their order; the status of
// the last record written.
[[nodiscard]] plat::STATUS WriteCellOptionRecords(const char* options, rtaction_info* c, plat::STATUS status) {
  if (c->row_column == 0) status = WriteRowSettings(options, c, status);
  OptionValue image;
  ReadOption(options, "BackgroundImage=", &image);
  if (image.found && image.text[0])
    status = ImportImage(kBackgroundImageType, kImageResourceClass, image.text, options, 1, c);
  uint16_t index = 0, flags = 0;
  uint32_t rgb = 0;
  // Only a colour given as a value (not a palette name) gets the marker.
  if (ParseCellColour(options, ClientPreference(c->session), &index, &rgb, &flags) && rgb && (flags & kColorRGB))
    status = AppendCDMarkerRecord(uint8_t(kSigCellColour), rgb, flags, &c->writer);
  if (FindNoCase(options, "CellHTML")) status = WriteCellAttributes(options, c);
  return status;
}

// The cell's text in the font of `text_header` (a text record's fixed part)
// with "TextFont=" applied, then its option records.
[[nodiscard]] plat::STATUS WriteCellContent(const char* options, const uint8_t* text_header, rtaction_info* c) {
  uint8_t header[kTextChars];
  std::memcpy(header, text_header, kTextChars);
  WriteDword(header + kTextFont, CellFont(options, ReadDword(text_header + kTextFont), c));
  const plat::STATUS status = WriteCellText(options, header, c);
  if (status || IsPlainText(options)) return status;
  return WriteCellOptionRecords(options, c, status);
}

[[nodiscard]] plat::STATUS ReplaceCellText(const uint8_t* record, uint32_t length, rtaction_info* c) {
  const char* options = ColumnOptions(c, c->row_column);
  if (!options || length < kTextChars) return WriteEmptiedText(record, length, c);
  return WriteCellContent(options, record, c);
}

// A template cell that ends without a text of its own still gets the text
// and the options of its column, in the item's default text format.
[[nodiscard]] plat::STATUS CloseCellWithoutText(rtaction_info* c) {
  if (!c->row_first_text) return 0;
  c->row_first_text = 0;
  const char* options = ColumnOptions(c, c->row_column);
  if (!options) return 0;
  return WriteCellContent(options, c->chunk->Item->Backend->TextTemplate, c);
}

// Keeps the first record of a kind that the cell has not shown yet.
RowRecord KeepFirst(int32_t* not_seen) {
  if (!*not_seen) return RowRecord::kDrop;
  *not_seen = 0;
  return RowRecord::kWrite;
}

[[nodiscard]] plat::STATUS TakeCellContent(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                             RowRecord* outcome) {
  *outcome = RowRecord::kDrop;
  if (IsTableBeginSignature(signature)) {
    ++c->row_nesting;
    return 0;
  }
  if (IsTableEndSignature(signature)) {
    if (c->row_nesting) --c->row_nesting;
    return 0;
  }
  if (c->row_nesting) return 0;
  if (signature == kSigParagraph) *outcome = KeepFirst(&c->row_first_paragraph);
  else if (signature == kSigPabReference) *outcome = KeepFirst(&c->row_first_reference);
  else if (signature == kSigText && c->row_first_text) {
    c->row_first_text = 0;
    *outcome = RowRecord::kWritten;
    return ReplaceCellText(record, length, c);
  }
  return 0;
}

}  // namespace

[[nodiscard]] plat::STATUS ApplyRowCellRules(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                               RowRecord* outcome) {
  *outcome = RowRecord::kWrite;
  if (!record || !c || !c->session || !c->chunk) return kStatusBadInput;
  if (signature == kSigPabDefinition) {
    *outcome = RowRecord::kDrop;
    return 0;
  }
  // The cells of a table nested in a template cell go with that table.
  const bool nested = WithCellTexts(c) && c->row_nesting;
  if (IsTableCellSignature(signature) && !nested) return TakeCell(record, signature, length, c, outcome);
  if (!WithCellTexts(c)) return 0;
  return TakeCellContent(record, signature, length, c, outcome);
}

void StartRowCells(rtaction_info* c) {
  c->row_first_paragraph = c->row_first_reference = c->row_first_text = 1;
  c->row_nesting = 0;
  c->row_column = kNoRowColumn;
}

[[nodiscard]] plat::STATUS FinishRowCells(rtaction_info* c) {
  if (!c || c->action_code != kActionAppendRow || !WithCellTexts(c) || !c->chunk) return 0;
  return CloseCellWithoutText(c);
}

[[nodiscard]] plat::STATUS FollowRowReference(rtaction_info* c) {
  if (!c || c->action_code != kActionAppendRow || !WithCellTexts(c)) return 0;
  return AppendCDText("", 0, c->chunk->Item->Backend->TextTemplate, &c->writer);
}
