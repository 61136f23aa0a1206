// No seam shows the fields of a chunk operation's context: the engine,
// builders and copies that work on them include action_context.h in their
// own files, so a folder that includes all their seams (as the HTML import,
// the renderer and the exported classes do) still reaches the context only
// through action_access.h.
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "copy/copy.h"
#include "html/import/import.h"
#include "render/render.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "tests/layout/completeness.h"

static_assert(!IsComplete<rtaction_info>::value,
              "a seam header shows the fields of rtaction_info: keep richtext/model/action_context.h out of seams");
