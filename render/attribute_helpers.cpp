// Colours, contrast and small attribute helpers of the renderers.
#include "render/attribute_helpers.h"

#include <cstdio>
#include <cstring>

#include "platform/item.h"
#include "platform/memory.h"
#include "render/option_flags.h"
#include "render/paragraph_defs.h"
#include "richtext/construct/construct.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Converts colours between stored records, packed integers and CSS text, measures their contrast,
// and answers small questions about paragraph alignment and link targets. Packed colours carry red
// in the lowest byte, and the record functions first reduce a record to that form through
// ResolveColorRecord, with a caller's fallback for absent colours. The paper colour is cached in
// the render_info, whose remap tables and paragraph definitions also decide the alignment
// attribute.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kTypeWord = 2;
constexpr uint32_t kColourRecordHeader = 2;  // signature and length bytes
constexpr uint32_t kPabJustifyAt = 6;
constexpr uint16_t kJustifyRight = 1;
constexpr uint16_t kJustifyCenter = 3;

// The weights add up to 1000, so the result runs from 1 for black to 256 for white. The added 1
// keeps ContrastRatio from dividing by zero.
double Lightness(uint32_t red, uint32_t green, uint32_t blue) {
  return (299.0 * red + 587.0 * green + 114.0 * blue) / 1000.0 + 1.0;
}

// Red is lowest, the reverse of the usual hex notation: 0x12, 0x34, 0x56 pack to 0x563412.
uint32_t Packed(uint32_t red, uint32_t green, uint32_t blue) {
  return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}

}  // namespace

void UnpackColor(uint32_t packed, uint32_t* red, uint32_t* green, uint32_t* blue) {
  if (red) *red = packed & 0xFF;
  if (green) *green = (packed >> 8) & 0xFF;
  if (blue) *blue = (packed >> 16) & 0xFF;
}

double ContrastRatio(uint32_t red_a, uint32_t green_a, uint32_t blue_a, uint32_t red_b,
                     uint32_t green_b, uint32_t blue_b) {
  const double a = Lightness(red_a, green_a, blue_a);
  const double b = Lightness(red_b, green_b, blue_b);
  // The lighter colour goes on top, so the ratio is at least 1 and the order of the arguments does
  // not matter.
  return a > b ? a / b : b / a;
}

double PackedColorContrast(uint32_t packed_a, uint32_t packed_b) {
  uint32_t r, g, b;
  UnpackColor(packed_b, &r, &g, &b);
  return ColorContrastWithRGB(packed_a, r, g, b);
}

double ColorContrastWithRGB(uint32_t packed, uint32_t red, uint32_t green, uint32_t blue) {
  uint32_t r, g, b;
  UnpackColor(packed, &r, &g, &b);
  return ContrastRatio(r, g, b, red, green, blue);
}

uint32_t ResolveColorRecord(const uint8_t* colour, uint32_t fallback) {
  if (!colour) return fallback;
  const uint16_t flags = ReadWord(colour);
  // This flag is tested first and so wins over the system flag. The component bytes count only
  // when neither is set.
  if (flags & kColourOwnNone) return fallback;
  if (flags & kColourSystem) return kSystemColourGrey;
  return Packed(colour[2], colour[3], colour[4]);
}

double ColorRecordContrast(const uint8_t* colour_a, const uint8_t* colour_b, uint32_t fallback) {
  // Two records that both resolve to the fallback give a contrast of 1.
  return PackedColorContrast(ResolveColorRecord(colour_a, fallback),
                             ResolveColorRecord(colour_b, fallback));
}

double ColorContrastWithRecord(uint32_t packed, const uint8_t* colour, uint32_t fallback) {
  return PackedColorContrast(packed, ResolveColorRecord(colour, fallback));
}

int IsReddishRGB(uint32_t red, uint32_t green, uint32_t blue) {
  // Red must match green and blue together and, within a slack of 10, be twice either one. 200,
  // 90, 90 passes; 100, 60, 20 fails because 110 is less than 120.
  return red >= green + blue && green <= 150 && blue <= 150 && red + 10 >= 2 * green &&
         red + 10 >= 2 * blue;
}

int IsReddishColor(uint32_t packed) {
  uint32_t r, g, b;
  UnpackColor(packed, &r, &g, &b);
  return IsReddishRGB(r, g, b);
}

int IsBluishRGB(uint32_t red, uint32_t green, uint32_t blue) {
  // Swapping red and blue applies the same limits to blue.
  return IsReddishRGB(blue, green, red);
}

int IsBluishColor(uint32_t packed) {
  uint32_t r, g, b;
  UnpackColor(packed, &r, &g, &b);
  return IsBluishRGB(r, g, b);
}

std::string HexColour(uint8_t red, uint8_t green, uint8_t blue) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  for (const uint8_t part : {red, green, blue}) {
    text += kDigits[part >> 4];
    text += kDigits[part & 0xF];
  }
  return text;
}

void ColorToCSS(const uint8_t* colour, char* dest, int transparent, uint32_t fallback) {
  if (!dest) return;
  uint32_t r, g, b;
  // Only a record marked as having no colour gives a transparent result; a null record yields the
  // opaque fallback below.
  if (colour && (ReadWord(colour) & kColourOwnNone) && transparent) {
    UnpackColor(fallback, &r, &g, &b);
    // The destination must have room for 32 bytes.
    std::snprintf(dest, 32, "rgba(%u,%u,%u,0)", r, g, b);
    return;
  }
  UnpackColor(ResolveColorRecord(colour, fallback), &r, &g, &b);
  std::snprintf(dest, 32, "rgb(%u,%u,%u)", r, g, b);
}

uint32_t GetPaperColor(plat::NOTEHANDLE note) {
  plat::ItemRef item{};
  if (plat::ItemFind(note, "$PaperColorEx", 13, &item) == 0) {
    const auto* value = static_cast<const uint8_t*>(plat::LockBlock(item.value));
    // The type word, the record header and five colour bytes make 9 bytes. A shorter item gives
    // white, and $PaperColor is not consulted.
    if (value && item.length >= kTypeWord + kColourRecordHeader + 5) {
      const uint8_t* colour = value + kTypeWord + kColourRecordHeader;
      return Packed(colour[2], colour[3], colour[4]);
    }
    return kWhite;
  }
  double index = 0;
  // The range is checked before the number is cut to an integer, and index 1 gives white without a
  // palette look-up.
  if (plat::ItemGetNumber(note, "$PaperColor", &index) && index >= 0 && index < kPaletteSize &&
      static_cast<uint16_t>(index) != 1)
    return PaletteColor(static_cast<uint16_t>(index));
  return kWhite;
}

// Remembers the colour of one note, so alternating between notes reads the items again each time.
// A null note is read on every call.
uint32_t RunPaperColour(render_info* c, plat::NOTEHANDLE note) {
  if (!note || c->PaperColourNote != note) {
    c->PaperColour = GetPaperColor(note);
    c->PaperColourNote = note;
  }
  return c->PaperColour;
}

uint16_t TranslatePABID(const render_info* c, uint16_t id) {
  if (!c || !c->RemapFromIds || !c->RemapToIds) return id;
  // The first match wins, and its result is not mapped again.
  for (uint16_t i = 0; i < c->RemapCount; ++i)
    if (c->RemapFromIds[i] == id) return c->RemapToIds[i];
  return id;
}

const char* ParagraphAlignAttribute(const render_info* c, uint16_t id, int left) {
  const char* otherwise = left ? " align='left'" : "";
  if (!c || !c->CurrentRecord || !c->ParagraphDefs) return otherwise;
  const uint16_t wanted = TranslatePABID(c, id);
  const uint16_t slot = LastDefinitionSlot(c, c->CurrentRecord->record_number, [&](const cdrecord_info* def) {
    // The record must reach through the justification word at 6, hence 8 bytes, before the
    // identifier at 4 is read.
    return def->record_length >= kPabJustifyAt + 2 && ReadWord(def->data + 4) == wanted;
  });
  // Slot 0 means that no definition was found.
  if (slot == 0) return otherwise;
  const uint16_t justify = ReadWord(c->ParagraphDefs[slot]->data + kPabJustifyAt);
  return justify == kJustifyRight || justify == kJustifyCenter ? " align='right'" : otherwise;
}

int IsTargetFrameWritten(const render_info* c, const char* name, uint16_t length) {
  if (!c || !name || length == 0) return 0;
  // Ordinary frame names are left out for EPUB output; names with a leading underscore must be one
  // of the four below.
  if (name[0] != '_') return (c->OptionFlagsE & genopt::EPubOutput) ? 0 : 1;
  static const char* const kFrames[] = {"_blank", "_top", "_self", "_parent"};
  for (const char* frame : kFrames)
    if (std::strlen(frame) == length && CompareAsciiNoCaseUpTo(name, frame, length) == 0) return 1;
  return 0;
}
