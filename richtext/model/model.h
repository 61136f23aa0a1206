// The state the engine works on: the per-item state of a rich text item (its
// record lists, font table, paragraph strings and style mappings) and the
// working context of a chunk. The exported classes above keep it; the engine
// below them reads and writes it.
#pragma once
#include "richtext/model/chunk_context.h"
#include "richtext/model/font_faces.h"
#include "richtext/model/paragraph_string.h"
#include "richtext/model/rtbackend.h"
#include "richtext/model/style_mapping.h"
