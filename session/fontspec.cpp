// A font identifier tested against a parsed font slot of an action context.
#include "session/fontspec.h"

#include "richtext/fontspec.h"
#include "richtext/record_header.h"
#include "session/font_runs.h"

int FontMatchesSpec(const uint8_t* font_id, const void* font_spec, const void* font_mask) {
  if (!font_id || !font_spec || !font_mask) return 0;
  FontSpec spec;
  FontSpecGiven given;
  TakeFontSlot(font_spec, font_mask, &spec, &given);
  return FontMatchesSpec(ReadDword(font_id), &spec, &given);
}
