// Font specification texts.
#include "richtext/fontspec.h"

plat::STATUS ParseFontSpec(const char* spec, const char*, KavelRTItem*, void*, void*) {
  // not built yet: the font specification parser (nothing is specified)
  return spec ? 0 : 1028;
}
