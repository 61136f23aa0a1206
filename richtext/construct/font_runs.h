// Font specifications applied to and tested against the font of text runs.
#pragma once
#include <cstdint>

struct ColorValue;
struct FontSpec;
struct FontSpecGiven;

// Applies the given parts of the specification to the font ID. The RGB
// colour and the high effect bits (0xF000) are handed out for the caller's
// colour record (either may be null). Returns 0.
uint16_t ApplyFontSpec(uint32_t* font_id, uint32_t* rgb, uint16_t* high_bits,
                       const FontSpec* spec, const FontSpecGiven* given);
// Applies the specification to the font ID and the run's colour and effect
// record (may be null), keeping exclusive attribute states intact.
// record_needed: the run needs a colour record; effect_present: the font
// has an effect (0x80). Without a record, an RGB colour is left in the
// specification's colour record. Returns 0.
uint16_t ApplyFontSpecWithColor(uint32_t* font_id, ColorValue* record, uint32_t* record_needed,
                                uint32_t* effect_present, FontSpec* spec,
                                const FontSpecGiven* given);
// 1 when every given part matches the font ID, else 0.
int FontMatchesSpec(uint32_t font_id, const FontSpec* spec, const FontSpecGiven* given);
// The same with the run's colour and effect record (may be null).
int FontMatchesSpecEx(uint32_t font_id, const ColorValue* record, const FontSpec* spec,
                      const FontSpecGiven* given);
