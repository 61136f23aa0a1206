// The HTML renderer: what the rest of the library may call of it.
#pragma once

#include "render/element_stack.h"
#include "render/file_paths.h"
#include "render/font_markup.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/output_flush.h"
#include "render/render_context.h"
#include "render/stream_driver.h"
#include "render/table_navigation.h"
#include "render/tag_writers.h"
#include "render/text_conversion.h"
#include "render/text_services.h"
#include "render/attribute_helpers.h"
#include "render/text_formula.h"
#include "render/paragraphs.h"
