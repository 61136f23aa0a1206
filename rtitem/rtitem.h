// The rich text item's internals that the rest of the library may use: its
// texts and the link-matching worker, with the per-item state of
// richtext/model. The class itself is include/KavelRTItem.h.
#pragma once

#include "richtext/model/model.h"
#include "rtitem/file_resource.h"
#include "rtitem/image_resource_records.h"
#include "rtitem/item_texts.h"
#include "rtitem/kept_items.h"
#include "rtitem/link_matching.h"
#include "rtitem/mime_import.h"
#include "rtitem/mime_part_value.h"
#include "rtitem/open_failure_text.h"
#include "rtitem/whole_number.h"
