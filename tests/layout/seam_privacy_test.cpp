// The renderer's seam hands its rendering context out by pointer only: a
// folder that includes render/render.h cannot reach the context's fields.
#include "render/render.h"

#include "tests/layout/completeness.h"

static_assert(!IsComplete<render_info>::value,
              "render/render.h shows the fields of render_info: keep render_context.h out of the seam");
