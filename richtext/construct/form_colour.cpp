// The paper colour of a form, read from its document record ("$Info").
#include <cstdio>
#include <cstring>

#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "richtext/construct/colour_spec.h"

namespace {

// The fields of the form's document record that give its paper colour.
struct PaperColor {
  uint16_t index;
  uint16_t extended_index;
  ColorValue value;
};

// The record begins after the value's type word: the paper colour index is
// its second word, the extended index its seventh, the colour value starts
// at byte 14.
constexpr uint32_t kRecordBytesNeeded = 20;

uint16_t ReadWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

[[nodiscard]] plat::STATUS ReadPaperColor(plat::NOTEHANDLE note, PaperColor* paper) {
  plat::ItemRef item{};
  const plat::STATUS status = plat::ItemFind(note, "$Info", 5, &item);
  if (status) return status;
  const auto* value = static_cast<const uint8_t*>(plat::LockBlock(item.value));
  if (!value) return plat::ERR_ITEM_NOT_FOUND;
  plat::STATUS result = plat::ERR_ITEM_NOT_FOUND;
  if (item.length >= 2 + kRecordBytesNeeded) {
    const uint8_t* record = value + 2;
    paper->index = ReadWord(record + 2);
    paper->extended_index = ReadWord(record + 12);
    std::memcpy(&paper->value, record + 14, sizeof(ColorValue));
    result = 0;
  }
  plat::UnlockBlock(item.value);
  return result;
}

// Palette hex texts are "#rrggbb": they fit the caller's 8 bytes.
void WritePaletteHex(uint16_t index, char* output) {
  char text[40];
  ColorIndexToName(index, text, 2, kClientPreferenceNotes);
  std::memcpy(output, text, 8);
}

}  // namespace

void GetFormBackgroundColorText(plat::NOTEHANDLE note, char* output) {
  if (!output) return;
  std::strcpy(output, "#ffffff");
  PaperColor paper{};
  if (ReadPaperColor(note, &paper)) return;
  const ColorValue& v = paper.value;
  if (v.red || v.green || v.blue) {
    std::snprintf(output, 8, "#%.2x%.2x%.2x", v.red, v.green, v.blue);
  } else if (paper.extended_index < kPaletteSize) {
    WritePaletteHex(paper.extended_index, output);
  } else if (paper.index < kPaletteSize) {
    WritePaletteHex(paper.index, output);
  } else {
    std::strcpy(output, "#000000");
  }
}

uint16_t GetFormBackgroundColor(plat::NOTEHANDLE note, uint16_t* index, ColorValue* value) {
  if (!note) return plat::ERR_ITEM_NOT_FOUND;
  if (index) *index = 1;
  if (value) *value = ColorValue{kColorTransparent, 0, 0, 0, 0};
  PaperColor paper{};
  const plat::STATUS status = ReadPaperColor(note, &paper);
  if (status) return status;
  if (value && (paper.value.flags & kColorRGB)) *value = paper.value;
  if (index) {
    if (paper.extended_index < kPaletteSize) {
      *index = paper.extended_index;
    } else if (paper.index < kPaletteSize) {
      *index = paper.index;
    }
  }
  return 0;
}
