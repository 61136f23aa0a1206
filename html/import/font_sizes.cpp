// The import's font-size table: HTML sizes 1 to 7 and the CSS font-size
// keywords in points.
#include <cstdint>
#include <cstdlib>

#include "html/import/css_fonts.h"
#include "html/import/import_context.h"
#include "session/session.h"

namespace {

// Turns HTML and CSS size requests into point sizes through seven steps, each read from the
// import's own table where that holds a nonzero value and from these defaults otherwise. A
// relative request first maps the current point size back to a step, moves along the steps and
// reads the points there.
constexpr uint8_t kDefaultSizePoints[7] = {8, 10, 12, 14, 18, 24, 32};

// The point size of HTML size `step` (1 to 7).
uint8_t SizePoints(const html_import_context* import, int step) {
  const uint8_t set = import ? import->size_points[step - 1] : 0;
  return set ? set : kDefaultSizePoints[step - 1];
}

// The step of a point size: the highest size not above it, 1 below size 1.
int StepOf(const html_import_context* import, uint8_t points) {
  int step = 1;
  // With the defaults 13 points gives step 3, since 12 fits and 14 does not.
  for (int i = 1; i <= 7; ++i)
    if (SizePoints(import, i) <= points) step = i;
  return step;
}

}  // namespace

uint8_t FontSizeFromHTMLSize(html_import_context* import, uint16_t n, char sign, uint8_t current) {
  const int step = StepOf(import, current);
  int next = n;
  // From 12 points, which is step 3, +2 gives step 5 or 18 points, and +9 stops at step 7.
  if (sign == '+') next = step + n > 7 ? 7 : step + n;
  else if (sign == '-') next = n < step ? step - n : 1;
  // Only an unsigned size such as 0 or 8 gets here, as the signed ones are already held to 1 to 7.
  if (next < 1 || next > 7) return import ? ImportBasePointSize(import) : 10;
  return SizePoints(import, next);
}

uint8_t FontSizeFromHTMLSizeValue(html_import_context* import, const char* value, uint8_t current) {
  const char sign = value[0];
  const long number = std::strtol(value + (sign == '+' || sign == '-'), nullptr, 10);
  // Clamped before narrowing, or 65537 would wrap to 1 and pass as a valid size.
  const uint16_t n = uint16_t(number < 0 ? 0 : number > UINT16_MAX ? UINT16_MAX : number);
  return FontSizeFromHTMLSize(import, n, sign, current);
}

uint8_t CssFontSizeKeywordToPoints(html_import_context* import, const char* keyword, uint8_t current) {
  if (!keyword || !*keyword) return current;
  const auto is = [keyword](const char* word) { return CompareAsciiNoCase(keyword, word) == 0; };
  const uint8_t s1 = SizePoints(import, 1);
  const uint8_t s2 = SizePoints(import, 2);
  if (is("xx-small")) return s1;
  // Halfway between sizes 1 and 2, so 8 and 10 give 9; sizes a point apart have nothing between
  // them.
  if (is("x-small")) return s2 - s1 > 1 ? uint8_t(s1 + (s2 - s1) / 2) : s1;
  if (is("small")) return s2;
  if (is("medium")) return SizePoints(import, 3);
  if (is("large")) return SizePoints(import, 4);
  if (is("x-large")) return SizePoints(import, 5);
  if (is("xx-large")) return SizePoints(import, 6);
  const int step = StepOf(import, current);
  if (is("smaller")) return step == 1 ? s1 : SizePoints(import, step - 1);
  if (is("larger")) return step <= 4 ? SizePoints(import, step + 1) : SizePoints(import, 7);
  return current;
}
