// Font specification texts ("Bold 12pt Arial Red", "+Italic -Underline")
// parsed into the font slots of an action context.
#pragma once
#include <cstdint>

#include "platform/types.h"

class KavelRTItem;
struct FontSpec;
struct FontSpecGiven;

// Parses the specification and the optional match specification into the
// two entries of `fonts` and `masks` (both zeroed first), faces looked up in
// the item's font table: 1028 without a specification, else 0.
plat::STATUS ParseFontSpec(const char* spec, const char* match_spec, KavelRTItem* item, void* fonts,
                           void* masks);
// The parsed font and mask of one slot, copied out of its bytes.
void TakeFontSlot(const void* font_slot, const void* mask_slot, FontSpec* spec, FontSpecGiven* given);
