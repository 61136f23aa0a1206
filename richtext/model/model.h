// The state the engine works on: the per-item state of a rich text item (its
// record lists, font table, paragraph strings and style mappings), the
// working context of a chunk, the context of one chunk operation with the
// record writer's state, the levels of a chunk definition and the table of
// actions. The exported classes above keep it; the engine below them, and
// the builders, copies and imports it runs, read and write it. The context of
// a chunk operation (rtaction_info) is declared here only: its fields are in
// action_context.h, which the engine and the builders and copies it runs
// include; other folders reach it through action_access.h.
#pragma once
#include "richtext/model/action_access.h"
#include "richtext/model/action_answer.h"
#include "richtext/model/action_table.h"
#include "richtext/model/chunk_levels.h"
#include "richtext/model/chunk_context.h"
#include "richtext/model/font_faces.h"
#include "richtext/model/font_spec_values.h"
#include "richtext/model/paragraph_string.h"
#include "richtext/model/rtbackend.h"
#include "richtext/model/rowsort.h"
#include "richtext/model/style_mapping.h"
#include "richtext/model/writer_state.h"
