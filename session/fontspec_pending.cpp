// Font specifications on text runs.
#include "session/fontspec.h"

int FontMatchesSpec(const uint8_t*, const void*, const void*) {
  // not built yet: the test of a font against a specification (nothing matches)
  return 0;
}
