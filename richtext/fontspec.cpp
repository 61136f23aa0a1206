// Font specifications parsed into the two font slots of an action context:
// the specification itself and an optional match specification.
#include "richtext/fontspec.h"

#include <cstring>

#include "KavelRTItem.h"
#include "richtext/action.h"
#include "richtext/font_spec.h"
#include "rtitem/rtbackend.h"

// Parses into typed locals, then copies the results as raw bytes into the caller's untyped slots:
// entry 0 for the specification, entry 1 for the match specification. TakeFontSlot is the way back
// from one slot to typed values.
static_assert(sizeof(FontSpec) <= kFontSpecSize, "a parsed font must fit its slot");
static_assert(sizeof(FontSpecGiven) <= kFontMaskSize, "a font mask must fit its slot");

plat::STATUS ParseFontSpec(const char* spec, const char* match_spec, KavelRTItem* item, void* fonts,
                           void* masks) {
  FontSpec parsed[2];
  FontSpecGiven given[2];
  const rtbackend_info* backend = item ? item->Backend : nullptr;
  const FontFaceList faces{backend ? reinterpret_cast<const uint8_t*>(backend->FaceTable) : nullptr,
                           backend ? backend->FaceCount : uint16_t(0)};
  const plat::STATUS status = ParseFontSpec(spec, match_spec, backend ? &faces : nullptr, parsed, given);
  auto* font_slots = static_cast<uint8_t*>(fonts);
  auto* mask_slots = static_cast<uint8_t*>(masks);
  // A slot may be larger than its struct, so clearing first leaves no old bytes behind the copied
  // part. The slots are rewritten whatever the status.
  std::memset(font_slots, 0, 2 * kFontSpecSize);
  std::memset(mask_slots, 0, 2 * kFontMaskSize);
  for (int i = 0; i < 2; ++i) {
    std::memcpy(font_slots + i * kFontSpecSize, &parsed[i], sizeof parsed[i]);
    std::memcpy(mask_slots + i * kFontMaskSize, &given[i], sizeof given[i]);
  }
  return status;
}

// Takes the address of one slot, not of the array; copying bytes asks no alignment of it.
void TakeFontSlot(const void* font_slot, const void* mask_slot, FontSpec* spec, FontSpecGiven* given) {
  std::memcpy(spec, font_slot, sizeof *spec);
  std::memcpy(given, mask_slot, sizeof *given);
}
