// Counts of the elements of a note that the renderer improves.
#include "collection/render_stats.h"

#include "session/session.h"

plat::STATUS CountRenderingElements(plat::NOTEHANDLE note, const char* mask, int32_t* stats) {
  // not built yet: the element count (counts nothing)
  (void)mask;
  (void)stats;
  return note == 0 ? kStatusBadInput : 0;
}
