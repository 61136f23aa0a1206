// Appending to property texts.
#include "richtext/construct/property_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "richtext/construct/colour_spec.h"
#include "richtext/model/action_context.h"

namespace construct_detail {

// Measures the pair first and writes it second, so text already in the output stays as it was when
// the new pair is too long.
bool AppendProperty(PropertyText output, const char* format, ...) {
  if (!output.text || !output.size) return false;
  // Without a terminator inside the size, used equals size and nothing can fit.
  const size_t used = strnlen(output.text, output.size);
  va_list args;
  va_start(args, format);
  va_list measure;
  // The measuring call uses up its argument list, so the real write needs the untouched one.
  va_copy(measure, args);
  const int needed = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // A pair goes whole or not at all: a cut one would read back as another
  // value.
  const bool fits = needed >= 0 && used + size_t(needed) < output.size;
  // The strict comparison keeps a byte for the terminator: with 10 of 16 used, 5 more characters
  // fit and 6 do not.
  if (fits) std::vsnprintf(output.text + used, output.size - used, format, args);
  va_end(args);
  if (!fits && output.full) *output.full = true;
  return fits;
}

void ColourText(uint32_t rgb, char* text) {
  // Black skips the palette lookup and comes out as rgb(0,0,0).
  const uint16_t index = rgb ? PaletteIndexOfColor(rgb) : 0;
  if (index) {
    ColorIndexToName(index, text, 2, kClientPreferenceNotes);
    return;
  }
  // Red sits in the lowest byte, so 0x0000FF gives rgb(255,0,0).
  std::snprintf(text, 40, "rgb(%u,%u,%u)", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

bool Written(const uint32_t* written, uint16_t code) {
  return written && code < kPropertyFlagCount && written[code];
}

void MarkWritten(uint32_t* written, uint16_t code) {
  if (written && code < kPropertyFlagCount) written[code] = 1;
}

bool Wanted(uint16_t code, uint16_t property, uint16_t all, const uint32_t* written) {
  return (code == property || code == all) && !Written(written, property);
}

}  // namespace construct_detail
