// Rich text construction: colour and font specifications, the builders that
// the inserting actions reach, wildcard text search, the paragraph-definition
// utilities, the paragraph definition in force at an action's walk, the small
// records the inserting actions write, and the selection of a database's
// notes into an ID table.
#pragma once

#include "richtext/construct/colour_spec.h"
#include "richtext/construct/construction.h"
#include "richtext/construct/element_attributes.h"
#include "richtext/construct/field_definition.h"
#include "richtext/construct/hotspot_records.h"
#include "richtext/construct/font_runs.h"
#include "richtext/construct/foreign_copy_hook.h"
#include "richtext/construct/font_spec.h"
#include "richtext/construct/import_link_hook.h"
#include "richtext/construct/insert_records.h"
#include "richtext/construct/keyword_frame.h"
#include "richtext/construct/links.h"
#include "richtext/construct/note_id_selection.h"
#include "richtext/construct/pab_utils.h"
#include "richtext/construct/paragraph_in_force.h"
#include "richtext/construct/property_text.h"
#include "richtext/construct/record_buffer.h"
#include "richtext/construct/selection_text.h"
#include "richtext/construct/table_records.h"
#include "richtext/construct/text_search.h"
#include "richtext/construct/view_batch.h"
