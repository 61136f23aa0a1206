// Small helpers the renderers share: colours and their contrast, colour
// records as CSS, the paper colour, paragraph-definition IDs through the
// run's remapping, the alignment attribute, and link target frames.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"
#include "render/render_context.h"

// Colour flags of a colour record besides the RGB flag.
inline constexpr uint16_t kColourOwnNone = 0x0004;  // no colour of its own: the fallback applies
inline constexpr uint16_t kColourSystem = 0x0008;   // a system colour: light grey
inline constexpr uint32_t kSystemColourGrey = 0xF0F0F0;

// Red, green and blue of a packed colour (red in the low byte) into the
// outputs that are given.
void UnpackColor(uint32_t packed, uint32_t* red, uint32_t* green, uint32_t* blue);
// The lighter colour's lightness over the darker's (at least 1), each
// (299 red + 587 green + 114 blue) / 1000 + 1.
double ContrastRatio(uint32_t red_a, uint32_t green_a, uint32_t blue_a, uint32_t red_b,
                     uint32_t green_b, uint32_t blue_b);
// A colour value (the 16-bit flags, then red, green, blue) resolved to a
// packed colour: the fallback with flag 4, light grey with flag 8.
uint32_t ResolveColorRecord(const uint8_t* colour, uint32_t fallback);
double ColorRecordContrast(const uint8_t* colour_a, const uint8_t* colour_b, uint32_t fallback);
double ColorContrastWithRecord(uint32_t packed, const uint8_t* colour, uint32_t fallback);
double PackedColorContrast(uint32_t packed_a, uint32_t packed_b);
double ColorContrastWithRGB(uint32_t packed, uint32_t red, uint32_t green, uint32_t blue);
// Colour classes: red (or blue) at least green + blue, the other two at
// most 150, and red (blue) + 10 at least twice each of them.
int IsReddishRGB(uint32_t red, uint32_t green, uint32_t blue);
int IsReddishColor(uint32_t packed);
int IsBluishRGB(uint32_t red, uint32_t green, uint32_t blue);
int IsBluishColor(uint32_t packed);
// "#rrggbb", in lower-case digits.
std::string HexColour(uint8_t red, uint8_t green, uint8_t blue);
// "rgb(r,g,b)" of the resolved colour into dest (32 bytes); with flag 4 and
// the transparent switch, "rgba(r,g,b,0)" of the fallback.
void ColorToCSS(const uint8_t* colour, char* dest, int transparent, uint32_t fallback);
// The note's paper colour, packed: "$PaperColorEx" (a colour record), else
// the palette entry of "$PaperColor" (below 240, not 1), else white.
uint32_t GetPaperColor(plat::NOTEHANDLE note);
// The same, read once a run for the run's note (every table cell asks).
uint32_t RunPaperColour(render_info* context, plat::NOTEHANDLE note);

// The ID the run renders a paragraph-definition ID as (RemapToIds at the
// first RemapFromIds that holds it), or the ID itself.
uint16_t TranslatePABID(const render_info* context, uint16_t id);
// " align='right'" when the definition in force at the current record is
// right-aligned or centred (both give this form); else " align='left'" with
// the left switch, else "".
const char* ParagraphAlignAttribute(const render_info* context, uint16_t id, int left);
// 1 when a link's target frame is written as a target attribute: a name
// without a leading "_" (except in EPUB output), or "_blank", "_top",
// "_self" or "_parent" (any case, at exactly their length).
int IsTargetFrameWritten(const render_info* context, const char* name, uint16_t length);
