// Clean-up of a renderer context's generation options.
#include "RAZAviZiredod.h"

void RAZAviZiredod::CleanupXMLProperties(render_info* context) {
  // not built yet: renderer contexts (none is ever cached, so nothing to free)
  (void)context;
}
