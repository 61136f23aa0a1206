// The model's seam declares the context of a chunk operation by name only:
// a folder that includes richtext/model/model.h reaches its fields through
// action_access.h, not directly.
#include "richtext/model/model.h"

#include "tests/layout/completeness.h"

static_assert(!IsComplete<rtaction_info>::value,
              "richtext/model/model.h shows the fields of rtaction_info: keep action_context.h out of the seam");
