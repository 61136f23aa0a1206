// The action engine: chunk definitions, the action driver, and the engine's
// constant look-ups (MIME types, target-property names, the chunk's and the
// item's property tables). The action context, the table of actions and the
// row-sort entries are the model's, the paragraph definition in force and
// the small records the inserting actions write are construction's; both
// seams come with this one for the engine's callers.
#pragma once

#include "richtext/construct/construct.h"
#include "richtext/engine/action.h"
#include "richtext/engine/append_resume.h"
#include "richtext/engine/attachment_picture.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/engine/locate_position.h"
#include "richtext/engine/mime_types.h"
#include "richtext/engine/property_tables.h"
#include "richtext/engine/replace_scope.h"
#include "richtext/engine/target_property_names.h"
#include "richtext/engine/wiki_prefixes.h"
#include "richtext/model/model.h"
