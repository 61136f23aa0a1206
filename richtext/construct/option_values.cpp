/*
 * Turns numeric text and inches into numbers, with 0 for null or unusable text and with integers
 * beyond the target type held at its nearest limit.
 */
#include "richtext/construct/option_values.h"

#include <cmath>
#include <cstdlib>

namespace construct_detail {

int32_t LeadingInt(const char* text) {
  if (!text) return 0;
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

double LeadingDouble(const char* text) {
  if (!text) return 0;
  const double value = std::strtod(text, nullptr);
  return std::isfinite(value) ? value : 0;
}

uint16_t InchesToTwips(double inches) {
  const double twips = inches * 1440.0;
  // Written as a negation so that NaN, which fails every comparison, also gives 0.
  if (!(twips > 0)) return 0;
  if (twips >= 65535.0) return 65535;
  return uint16_t(twips);
}

}  // namespace construct_detail
