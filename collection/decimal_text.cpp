// A decimal number written at the start of a text.
#include "collection/decimal_text.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

#include "session/session.h"

namespace {

const char* SkipDigits(const char* p) {
  while (IsAsciiDigit(*p)) ++p;
  return p;
}

// Where the decimal number that starts at p ends; p itself when none does.
const char* DecimalEnd(const char* p) {
  const char* start = p;
  p = SkipDigits(p);
  const bool whole_digits = p != start;
  if (*p == '.') {
    const char* fraction = p + 1;
    p = SkipDigits(fraction);
    if (!whole_digits && p == fraction) return start;
  } else if (!whole_digits) {
    return start;
  }
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    if (IsAsciiDigit(*e)) p = SkipDigits(e);
  }
  return p;
}

}  // namespace

double LeadingDecimal(const char* text) {
  if (!text) return 0.0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  const char* end = DecimalEnd(p);
  if (end == p) return 0.0;
  double value = 0.0;
  const auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
  // Beyond a double either way: the platform's reading of the same digits
  // tells an overflow (the largest magnitude) from an underflow (0).
  if (error == std::errc::result_out_of_range) value = std::strtod(std::string(p, end).c_str(), nullptr);
  else if (error != std::errc() || stop != end) return 0.0;
  return negative ? -value : value;
}
