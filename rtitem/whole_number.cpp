// Doubles taken as whole numbers without converting out of range.
#include "rtitem/whole_number.h"

#include <cmath>

int32_t WholeNumberWrapped(double value) {
  if (!std::isfinite(value)) return 0;
  // fmod keeps the value within (-2^32, 2^32), which int64_t holds exactly.
  const int64_t whole = int64_t(std::fmod(std::trunc(value), 4294967296.0));
  return int32_t(uint32_t(whole));
}
