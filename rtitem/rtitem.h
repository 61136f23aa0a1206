// The rich text item's internals that the rest of the library may use: the
// per-item state, its texts, font faces and paragraph strings. The class
// itself is include/KavelRTItem.h.
#pragma once

#include "rtitem/font_faces.h"
#include "rtitem/item_texts.h"
#include "rtitem/paragraph_string.h"
#include "rtitem/rtbackend.h"
#include "rtitem/stored_form.h"
#include "rtitem/style_mapping.h"
