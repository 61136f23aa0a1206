// The action engine: chunk definitions, the action context and driver, the
// paragraph definition in force and the small records the inserting actions
// write (which the builders of construction use too), the
// table of actions, the row-sort entries that a chunk holds between the
// sort-key actions and the sort, and the engine's constant look-ups (MIME
// types, target-property names, the chunk's and the item's property tables).
#pragma once

#include "richtext/engine/action.h"
#include "richtext/engine/action_paragraphs.h"
#include "richtext/engine/action_table.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/engine/graphic_records.h"
#include "richtext/engine/insert_records.h"
#include "richtext/engine/mime_types.h"
#include "richtext/engine/property_tables.h"
#include "richtext/engine/replace_scope.h"
#include "richtext/engine/locate_position.h"
#include "richtext/engine/rowsort.h"
#include "richtext/engine/target_property_names.h"
