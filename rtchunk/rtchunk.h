// The chunk's working context, which the rest of the library may use. The class
// itself is include/KavelRTChunk.h.
#pragma once

#include "richtext/model/model.h"
#include "rtchunk/chunk_levels.h"
#include "rtchunk/chunk_repairs.h"
#include "rtchunk/chunk_requests.h"
#include "rtchunk/chunk_search.h"
#include "rtchunk/chunk_table_layout.h"
#include "rtchunk/chunk_targets.h"
#include "rtchunk/exported_item_services.h"
#include "rtchunk/link_ids.h"
#include "rtchunk/thread_map_hook.h"
