// Colour specifications: texts such as RED, #ff0000 or RGB(255,0,0), the
// 240-entry palette, the named colours, the writers that turn a palette index
// back into text, and the paper colour of a form.
//
// An RGB value packs red in the low byte, then green, then blue, 0 on top.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "session/session.h"

// The colour value stored inside CD records: flags, then red, green, blue and
// a fourth byte that is written 0.
#pragma pack(push, 1)
struct ColorValue {
  uint16_t flags;
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t unused;
};
#pragma pack(pop)
static_assert(sizeof(ColorValue) == 6);

// ColorValue flags.
enum : uint16_t {
  kColorRGB = 0x0001,
  kColorTransparent = 0x0004,
  kColorSystem = 0x0008,
  kColorGradient = 0x0010,
  kColorHighlightBlue = 0x2000,
  kColorHighlightPink = 0x4000,
  kColorHighlightYellow = 0x8000,
};
// Flags reported by the parsers: RGB, transparent, RGBA below 10 % alpha,
// system colour.
inline constexpr uint16_t kColorFlagsSystem = kColorRGB | kColorSystem;
inline constexpr uint16_t kColorFlagsClearAlpha = kColorRGB | kColorTransparent;

// The colour record (kSigColourMarker, length byte 8, then a ColorValue; a
// second ColorValue, the gradient colour, follows when the length is larger).
inline constexpr uint8_t kColorRecordLength = 8;
inline constexpr uint8_t kGradientColorRecordLength = 14;  // both ColorValues

inline constexpr uint16_t kPaletteSize = 240;
inline constexpr uint16_t kBadColorSpec = 1028;

// Palette entry `index` (below kPaletteSize) as an RGB value.
uint32_t PaletteColor(uint16_t index);
// The first palette index whose entry equals the RGB value; 0 when none does.
uint16_t PaletteIndexOfColor(uint32_t rgb);
// The first of palette entries 0 to 15 that equals the RGB value, or -1.
int BasicPaletteIndexOfColor(uint32_t rgb);
inline uint32_t PackRGB(uint32_t red, uint32_t green, uint32_t blue) {
  return red + 256u * green + 65536u * blue;
}

// The six hex digits (red, green, blue) of the named colour equal to the
// whole text (any case); null when no row has that name.
const char* FindNamedColor(const char* name);


// The first occurrence of `word` in `text`, found without regard to case,
// when it is a whole word (neither preceded nor followed by an ASCII letter);
// null otherwise. The start form only requires no letter before it.
const char* FindWordNoCase(const char* text, const char* word);
const char* FindWordStartNoCase(const char* text, const char* word);

// The colour specifications read and write colour words by the session's
// client preference (`ClientPreference`, session/client_preference.h: 1 the
// Notes names, 0 the Web names), which their callers pass.

// Parses a colour specification. `index` holds the colour that WINDOWTEXT
// stands for on entry; index and rgb are always written, flags (may be null)
// only by the numeric and named forms. 0, or kBadColorSpec when the text is
// not understood; an absent or empty text is black.
uint16_t ParseColor(const char* text, uint32_t client_preference, uint16_t* index, uint32_t* rgb,
                    uint16_t* flags);
// The RGB value of a numeric colour (RGB(), RGBA(), #rrggbb, #rgb, rrggbb) or,
// failing those, of ParseColor. flags may be null.
uint32_t ParseRGBValue(const char* text, uint32_t client_preference, uint16_t* flags);

// Colour writers. Output needs 40 bytes. Mode 0 names (by the client
// preference), mode 2 hex texts (#rrggbb), any other mode rgb() texts.
int ColorIndexToName(uint16_t index, char* output, uint16_t mode, uint32_t client_preference);
// Like ColorIndexToName, but the colour record (may be null) gives the colour
// where it has an RGB value.
int ColorToHexString(uint16_t index, const uint8_t* colour_record, char* output, uint16_t mode,
                     uint32_t client_preference);

// The paper colour of a form note: "#rrggbb" (output of 8 bytes; white when
// the note has no readable "$Info").
void GetFormBackgroundColorText(plat::NOTEHANDLE note, char* output);
// The paper colour's palette index and colour value (either may be null);
// 546 for note handle 0, the look-up status when "$Info" is missing.
[[nodiscard]] uint16_t GetFormBackgroundColor(plat::NOTEHANDLE note, uint16_t* index, ColorValue* value);
