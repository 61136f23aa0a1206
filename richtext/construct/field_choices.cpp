// The choices of a keyword field (radio buttons, check boxes, list boxes,
// combo boxes, dialog lists): a text list or a compiled formula, and the
// column count and frame of the keyword display.
#include <cstring>
#include <string_view>

#include "richtext/construct/field_build.h"
#include "format/field_layout.h"

namespace construct_detail {
namespace {

void PutWordAt(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = uint8_t(value);
  bytes[at + 1] = uint8_t(value >> 8);
}

// Entries cut at commas; the list ends at the first empty entry after the
// first (two commas in a row, or a comma at the end).
std::vector<std::string_view> ChoiceEntries(std::string_view text) {
  std::vector<std::string_view> entries;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view entry = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    if (entry.empty() && !entries.empty()) break;
    entries.push_back(entry);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return entries;
}

void TextList(const std::vector<std::string_view>& entries, std::vector<uint8_t>* bytes) {
  size_t size = 2 + 2 * entries.size();
  for (std::string_view e : entries) size += e.size();
  bytes->assign(size, 0);
  PutWordAt(*bytes, 0, uint16_t(entries.size()));
  size_t at = 2 + 2 * entries.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    PutWordAt(*bytes, 2 + 2 * i, uint16_t(entries[i].size()));
    std::memcpy(bytes->data() + at, entries[i].data(), entries[i].size());
    at += entries[i].size();
  }
}

}  // namespace

[[nodiscard]] plat::STATUS BuildFieldChoices(const char* text, uint16_t length, PropertyReader& options, FieldChoices* choices) {
  choices->bytes.clear();
  if (!text || length == 0) {
    choices->count = 1;
    return 0;
  }
  const char* style = options.Value("ChoiceStyle=");
  if (!style || EqualsNoCase(style, "LIST")) {
    const std::vector<std::string_view> entries = ChoiceEntries(std::string_view(text, length));
    TextList(entries, &choices->bytes);
    choices->count = uint32_t(entries.size());
    return 0;
  }
  choices->count = 0;
  if (!EqualsNoCase(style, "FORMULA")) return 0;
  std::vector<uint8_t> compiled;
  if (plat::STATUS status = CompileFormula(text, length, &compiled)) return status;
  choices->bytes.assign(2, 0);
  choices->bytes.insert(choices->bytes.end(), compiled.begin(), compiled.end());
  return 0;
}

void ApplyKeywordLayout(PropertyReader& options, uint32_t choice_count, FieldRecords& r) {
  uint32_t stored;
  if (const char* columns = options.Value("NumberKeywordColumns=")) {
    const int32_t n = LeadingInteger(columns);
    stored = n >= 1 ? uint32_t(n - 1) : 0;
  } else {
    const uint32_t count = choice_count > 8 ? 5 : choice_count;
    stored = count ? count - 1 : 0;
  }
  if (stored > 7) stored = 7;
  ClearDword(r.extension, cdextfield::kFlags1, cdextfield::kColumnMask);
  OrDword(r.extension, cdextfield::kFlags1, stored << cdextfield::kColumnShift);
  if (const char* border = options.Value("KeywordBorder=")) {
    ClearDword(r.extension, cdextfield::kFlags1, cdextfield::kFrameMask);
    if (EqualsNoCase(border, "Single")) OrDword(r.extension, cdextfield::kFlags1, cdextfield::kFrameSingle);
    else if (EqualsNoCase(border, "None")) OrDword(r.extension, cdextfield::kFlags1, cdextfield::kFrameNone);
  }
}

}  // namespace construct_detail
