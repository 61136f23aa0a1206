// CSS lengths: read from a text into the 12-byte value of positioning and
// size records, and written back as CSS.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "richtext/construct/element_attributes.h"
#include "richtext/construct/property_values.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

struct UnitWord {
  const char* word;
  uint8_t unit;
};
// Tried in this order, without regard to case.
constexpr UnitWord kUnits[] = {{"px", kCSSUnitPixels}, {"%", kCSSUnitPercent},    {"in", kCSSUnitTwips},
                               {"ch", kCSSUnitCharacters}, {"em", kCSSUnitEm}, {"ex", kCSSUnitEx}};
constexpr double kTwipsPerInch = 1440.0;

void Append(char* output, uint32_t size, const char* text) {
  const size_t used = std::strlen(output);
  if (used + 1 >= size) return;
  std::snprintf(output + used, size - used, "%s", text);
}

}  // namespace

int ParseCSSLength(CSSLength* value, const char* text, int accumulate) {
  if (!value || !text) return 0;
  const size_t length = std::strlen(text);
  if (FindNoCase(text, "auto")) {
    value->flags = uint16_t(value->flags | kCSSAuto);
    if (length == 4 && !accumulate) return 1;
  }
  if (FindNoCase(text, "inherit")) {
    value->flags = uint16_t(value->flags | kCSSInherit);
    if (length == 7 && !accumulate) return 1;
  }
  double number = LeadingNumber(text);
  if (!accumulate) value->unit = kCSSUnitPixels;
  int recognised = 0;
  if (value->flags) {
    value->unit = kCSSUnitNone;
    recognised = 1;
  } else {
    for (const UnitWord& u : kUnits) {
      if (!FindNoCase(text, u.word)) continue;
      value->unit = u.unit;
      if (u.unit == kCSSUnitTwips) number *= kTwipsPerInch;
      recognised = 1;
      break;
    }
  }
  // Inches as twips, or a sum, may pass the largest double: such a length is
  // stored as 0, as a number that does not read as finite is.
  const double result = accumulate ? value->length + number : number;
  value->length = std::isfinite(result) ? result : 0;
  return recognised;
}

void FormatCSSLength(const CSSLength* value, char* output, uint32_t size) {
  if (!value || !output || !size) return;
  if (value->flags & kCSSAuto) Append(output, size, "auto ");
  if (value->flags & kCSSInherit) Append(output, size, "inherit ");
  char number[400] = {};
  const long long whole = TruncateToInteger(value->length);
  switch (value->unit) {
    case kCSSUnitTwips: std::snprintf(number, sizeof number, "%fin", value->length / kTwipsPerInch); break;
    case kCSSUnitPixels: std::snprintf(number, sizeof number, "%lldpx", whole); break;
    case kCSSUnitPercent: std::snprintf(number, sizeof number, "%lld%%", whole); break;
    case kCSSUnitEm: std::snprintf(number, sizeof number, "%lldem", whole); break;
    case kCSSUnitEx: std::snprintf(number, sizeof number, "%lldex", whole); break;
    case kCSSUnitCharacters: std::snprintf(number, sizeof number, "%lldch", whole); break;
    default: break;
  }
  Append(output, size, number);
  const size_t used = std::strlen(output);
  if (value->flags && used && output[used - 1] == ' ') output[used - 1] = 0;
}
