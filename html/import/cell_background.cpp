// The background of an imported table cell: a gradient, an image named by
// a cid: reference or a style holding another URL, and the colour with its
// cell colour record, carried over to the cells its merged area covers.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RAZAviZiredod.h"
#include "html/import/chain_lookups.h"
#include "html/import/import_context.h"
#include "html/import/import_paragraphs.h"
#include "html/import/import_sink.h"
#include "html/import/node_helpers.h"
#include "html/import/style_value.h"
#include "html/import/table_state.h"
#include "html/parser/parser.h"
#include "richtext/construct/construct.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint32_t kCellColourLength = kGradientColorRecordLength;
constexpr uint8_t kCellHasColour = 0x10;
constexpr uint8_t kCellGradientAcross = 0x40;
constexpr uint32_t kImageNameAt = resource_ref::kTexts + resource_ref::kReplicaIdSize;
constexpr char kWhite[] = "#ffffff";

bool IsTableSignature(uint16_t s) {
  return IsTableBeginSignature(s) || IsTableCellSignature(s) || IsTableEndSignature(s);
}

// A colour value as stored in a record: the flags, then red, green and blue.
ColorValue StoredColour(uint16_t flags, uint32_t rgb) {
  return ColorValue{flags, uint8_t(rgb & 0xFF), uint8_t((rgb >> 8) & 0xFF), uint8_t((rgb >> 16) & 0xFF), 0};
}

// The value of the cell, its row or its table (CSS), else of their
// attribute.
std::string CellInherited(const html_import_context* import, html_node* cell, html_node* row, html_node* table,
                          CellReach reach, const char* property, const char* attribute) {
  const struct {
    html_node* node;
    bool reached;
  } levels[] = {{cell, reach.cell}, {row, reach.row}, {table, true}};
  for (const auto& level : levels)
    if (level.node)
      if (const StyleValue css = ElementStyleIfReached(import, level.node, property, level.reached)) return css.get();
  for (html_node* node : {cell, row, table})
    if (const char* value = node ? GetAttributeValue(node, attribute) : nullptr) return value;
  return {};
}

// "windowtext": the colour of the font in force (a font element's colour
// is kept as its text).
std::string FontColourText(const html_import_context* import) {
  if (import->font_colour[0]) return import->font_colour;
  uint8_t header[8];
  CurrentFontHeader(import, header);
  const uint32_t rgb = PaletteColor(header[6] < kPaletteSize ? header[6] : 0);
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned(rgb & 0xFF), unsigned((rgb >> 8) & 0xFF),
                unsigned((rgb >> 16) & 0xFF));
  return text;
}

// The content ID of a "url(cid:...)" value, quoted or not; empty for another URL.
std::string ContentId(const char* url) {
  const char* at = url + 4;
  while (*at == ' ' || *at == '\'' || *at == '"') ++at;
  if (!StartsNoCase(at, "cid:")) return {};
  at += 4;
  return std::string(at, std::strcspn(at, "'\")"));
}

// The longest record whose 16-bit length, rounded up to even, still fits.
constexpr size_t kLongestWordRecord = 0xFFFE;

// A background image that its record cannot hold (a long data: address) is
// left out, never cut to another name or address; the log says so. The
// cell's colour and content still go: a background is no reason to lose
// them, nor the page.
bool CellBackgroundFits(html_import_context* import, size_t record_length) {
  if (record_length <= kLongestWordRecord) return true;
  LogText(0, "%s: a table cell's background image of %zu bytes does not fit its record and is left out",
          import->session ? import->session->ProductName : "", record_length);
  return false;
}

[[nodiscard]] plat::STATUS WriteImageByName(html_import_context* import, const std::string& name) {
  if (name.empty() || !CellBackgroundFits(import, kImageNameAt + name.size())) return 0;
  std::vector<uint8_t> record(kImageNameAt + name.size());
  WriteWord(record.data(), kSigResourceFF78);
  WriteWord(record.data() + kRecordLengthField, uint16_t(record.size()));
  WriteWord(record.data() + resource_ref::kType, resource_ref::kTypeNamedElement);
  WriteWord(record.data() + resource_ref::kClass, resource_ref::kClassImage);
  WriteWord(record.data() + resource_ref::kNameLength, uint16_t(name.size()));
  std::memcpy(record.data() + kImageNameAt, name.data(), name.size());
  return AppendImportedRecord(record.data(), kSigResourceFF78, uint32_t(record.size()), import);
}

[[nodiscard]] plat::STATUS WriteBackgroundStyle(html_import_context* import, html_node* cell, const char* url) {
  std::string style = std::string("background: ") + url;
  for (const char* property : {"background-color", "background-repeat", "background-position"})
    if (const StyleValue value = ElementStyleOf(import, cell, property)) style += std::string(" ") + value.get();
  style += ";";
  if (!CellBackgroundFits(import, html_attributes::kHead + style.size())) return 0;
  std::vector<uint8_t> record(html_attributes::kHead + style.size());
  WriteWord(record.data(), kSigCellHtmlAttributes);
  WriteWord(record.data() + kRecordLengthField, uint16_t(record.size()));
  WriteWord(record.data() + html_attributes::kStyleLength, uint16_t(style.size()));
  std::memcpy(record.data() + html_attributes::kHead, style.data(), style.size());
  return AppendImportedRecord(record.data(), kSigCellHtmlAttributes, uint32_t(record.size()), import);
}

// A background image: by name for a cid: reference, else as a style.
[[nodiscard]] plat::STATUS WriteBackgroundImage(html_import_context* import, html_node* cell, bool reached) {
  std::string url;
  for (const char* property : {"background-image", "background"})
    if (const StyleValue value = ElementStyleIfReached(import, cell, property, reached))
      if (StartsNoCase(value.get(), "url(")) {
        url = value.get();
        break;
      }
  if (url.empty()) return 0;
  const std::string name = ContentId(url.c_str());
  if (!name.empty()) return WriteImageByName(import, name);
  return WriteBackgroundStyle(import, cell, url.c_str());
}

// The cell's own records end before the next cell, table begin or table
// end of its own table.
cdrecord_info* CellRecordsEnd(cdrecord_info* cell) {
  int depth = 0;
  for (cdrecord_info* r = cell->next; r; r = r->next) {
    const uint16_t s = r->record_type;
    if (s == kSigNestedTableBegin) ++depth;
    else if (s == kSigNestedTableEnd && depth > 0) --depth;
    else if (depth == 0 && IsTableSignature(s)) return r;
  }
  return nullptr;
}

// Gives a covered cell a copy of the colour record: its own one replaced,
// else one added behind its records.
[[nodiscard]] plat::STATUS CopyColourRecord(html_import_context* import, cdrecord_info* spanned,
                                            const uint8_t* colour) {
  cdrecord_info* end = CellRecordsEnd(spanned);
  for (cdrecord_info* r = spanned->next; r && r != end; r = r->next)
    if (r->record_type == kSigCellColour) {
      if (r->record_length == kCellColourLength) {
        std::memcpy(r->data, colour, kCellColourLength);
        return 0;
      }
      DropImportedRecord(import, r);
      break;
    }
  if (!end || !end->prev) return 0;
  cdrecord_info* kept = import->insertion_point;
  import->insertion_point = end->prev;
  const plat::STATUS status = AppendImportedRecord(colour, kSigCellColour, kCellColourLength, import);
  import->insertion_point = kept;
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS WriteCellBackground(html_import_context* import, html_node* cell, html_node* row,
                                               html_node* table, CellReach reach, cdrecord_info* record) {
  const StyleValue background = ElementStyleIfReached(import, cell, "background", reach.cell);
  const LinearGradient gradient = ReadLinearGradient(background ? background.get() : nullptr, kWhite);
  cdrecord_info* before = import->insertion_point;
  plat::STATUS status = gradient.direction ? 0 : WriteBackgroundImage(import, cell, reach.cell);
  std::string colour = gradient.direction ? gradient.first : CellInherited(import, cell, row, table, reach,
                                                                             "background-color", "bgcolor");
  if (CompareAsciiNoCase(colour.c_str(), "windowtext") == 0) colour = FontColourText(import);
  uint16_t index = 0, flags = 0;
  uint32_t rgb = 0;
  if (status || colour.empty() || CompareAsciiNoCase(colour.c_str(), "transparent") == 0 ||
      ParseColor(colour.c_str(), ClientPreference(import->session), &index, &rgb, &flags) != 0) {
    import->insertion_point = before;  // the cell's content goes before its background
    return status;
  }
  uint8_t* data = record->data;
  WriteWord(data + table_cell::kBackground, index);
  data[table_cell::kFlags] |= kCellHasColour;
  if (gradient.direction == 1) data[table_cell::kFlags] |= kCellGradientAcross;
  else data[table_cell::kFlags] &= uint8_t(~kCellGradientAcross);
  uint8_t colour_record[kCellColourLength] = {uint8_t(kSigCellColour), uint8_t(kCellColourLength)};
  ColorValue first = StoredColour(kColorRGB, rgb);
  ColorValue second{};
  if (gradient.direction) {
    uint16_t second_index = 0;
    uint32_t second_rgb = 0x00FFFFFF;
    if (ParseColor(gradient.second.c_str(), ClientPreference(import->session), &second_index, &second_rgb, nullptr) != 0)
      second_rgb = 0x00FFFFFF;
    first.flags = kColorRGB | kColorGradient;
    second = StoredColour(kColorRGB, second_rgb);
  }
  std::memcpy(colour_record + 2, &first, sizeof first);
  std::memcpy(colour_record + 2 + sizeof first, &second, sizeof second);
  status = AppendImportedRecord(colour_record, kSigCellColour, kCellColourLength, import);
  import->insertion_point = before;
  for (cdrecord_info* spanned : SpannedCellRecords(record)) {
    if (status) break;
    const uint8_t kept = spanned->data[table_cell::kFlags] & uint8_t(~(table_cell::kBackgroundUsed | kCellHasColour |
                                                                          kCellGradientAcross));
    spanned->data[table_cell::kFlags] =
        uint8_t(kept | (data[table_cell::kFlags] & (table_cell::kBackgroundUsed | kCellHasColour | kCellGradientAcross)));
    WriteWord(spanned->data + table_cell::kBackground, index);
    status = CopyColourRecord(import, spanned, colour_record);
  }
  return status;
}
