// The action engine: chunk definitions, the action context and driver, and the
// row-sort entries that a chunk holds between the sort-key actions and the sort.
#pragma once

#include "richtext/engine/action.h"
#include "richtext/engine/action_helpers.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/engine/insert_records.h"
#include "richtext/engine/locate_position.h"
#include "richtext/engine/rowsort.h"
