// Font specification texts ("Bold 12pt Arial Red", "+Italic -Underline").
#pragma once
#include <cstdint>

#include "platform/types.h"

class KavelRTItem;

// Parses the specification and the optional match specification into the
// two entries of `fonts` and `masks` (both zeroed first): 1028 without a
// specification, else 0.
plat::STATUS ParseFontSpec(const char* spec, const char* match_spec, KavelRTItem* item, void* fonts,
                           void* masks);
