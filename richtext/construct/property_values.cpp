// Values of property texts and small record fields.
#include "richtext/construct/property_values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "session/session.h"

namespace construct_detail {

PropertyReader::PropertyReader(RAZAviZiredod* session, const char* text)
    : text_(text), client_preference_(ClientPreference(session)) {}

// Each call overwrites the one buffer, so copy a value before asking for the next key.
const char* PropertyReader::Value(const char* key) {
  if (!text_) return nullptr;
  value_[0] = 0;
  if (!GetOptionValue(text_, key, value_)) return nullptr;
  return value_;
}

// Goes through Value, so it also overwrites a value returned earlier.
bool PropertyReader::Has(const char* key) { return Value(key) != nullptr; }

double LeadingNumber(const char* text) {
  if (!text) return 0;
  const double value = std::strtod(text, nullptr);
  // A text such as 1e999 overflows to infinity and therefore counts as 0.
  return std::isfinite(value) ? value : 0;
}

int32_t LeadingInteger(const char* text) {
  if (!text) return 0;
  errno = 0;
  const long value = std::strtol(text, nullptr, 10);
  // Where long has 64 bits, strtol can pass the 32-bit range, so the result is clamped here.
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

int64_t TruncateToInteger(double value) {
  if (std::isnan(value)) return 0;
  // Converting a double outside the 64-bit range is undefined, so values are cut off just below
  // 2^63.
  if (value >= 9.2e18) return INT64_MAX;
  if (value <= -9.2e18) return INT64_MIN;
  return int64_t(value);
}

uint16_t InchesToTwipsWord(const char* text) {
  // Large values wrap: 46 inches are 66,240 twips, kept as 704.
  return uint16_t(TruncateToInteger(LeadingNumber(text) * 1440.0));
}

uint16_t InchesToTwipsHeld(double inches) {
  const double twips = inches * 1440.0;
  // Written as a negated test so that NaN also gives 0.
  if (!(twips > 0)) return 0;
  if (twips >= 65535.0) return 65535;
  return uint16_t(twips);
}

void PutColourValue(uint8_t* record, uint32_t offset, uint16_t flags, uint32_t rgb) {
  // Flags already in the word survive, while the colour bytes are replaced.
  OrWord(record, offset, flags);
  record[offset + 2] = uint8_t(rgb);
  record[offset + 3] = uint8_t(rgb >> 8);
  record[offset + 4] = uint8_t(rgb >> 16);
}

}  // namespace construct_detail
