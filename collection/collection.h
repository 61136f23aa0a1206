// Databases, documents and collections: what the rest of the library may call.
// The classes themselves are in include/.
#pragma once

#include "collection/collection_node.h"
#include "collection/collection_thread_map.h"
#include "collection/decimal_text.h"
#include "collection/export_checks.h"
#include "collection/design_collection.h"
#include "collection/exported_collection_services.h"
#include "collection/document_positions.h"
#include "collection/note_selection.h"
#include "collection/page_colour.h"
#include "collection/title_text.h"
#include "collection/render_stats.h"
#include "collection/view_reading.h"
