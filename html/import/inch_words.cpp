// Lengths in inches written into paragraph words.
#include "html/import/inch_words.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// Hundredths up to this many are written digit by digit; larger lengths and
// those that are not numbers go through to_chars.
constexpr double kLargestHundredths = 1e15;

// The length's digits to two places, written backwards from `end`; returns
// where they start.
char* WriteHundredths(char* end, double hundredths) {
  auto n = uint64_t(std::fabs(hundredths));
  char* p = end;
  *--p = char('0' + n % 10);
  n /= 10;
  *--p = char('0' + n % 10);
  n /= 10;
  *--p = '.';
  do {
    *--p = char('0' + n % 10);
    n /= 10;
  } while (n);
  // The format writes the sign of a negative length that rounds to zero too.
  if (std::signbit(hundredths)) *--p = '-';
  return p;
}

}  // namespace

void AppendInchesWord(std::string& out, const char* word, float inches) {
  out += word;
  out += "='";
  // Rounded in the current rounding mode, as the format rounds.
  const double hundredths = std::nearbyint(double(inches) * 100);
  char digits[64];
  char* const end = digits + sizeof digits;
  if (std::fabs(hundredths) < kLargestHundredths) {
    out.append(WriteHundredths(end, hundredths), end);
  } else {
    const auto result = std::to_chars(digits, end, double(inches), std::chars_format::fixed, 2);
    if (result.ec == std::errc()) out.append(digits, result.ptr);
  }
  out += "in'";
}
