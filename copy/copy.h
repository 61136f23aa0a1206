// Copying, attachments and images: what the rest of the library may call.
#pragma once

#include "copy/attachment_base64.h"
#include "copy/attachment_icon.h"
#include "copy/attachments.h"
#include "copy/copied_records.h"
#include "copy/copy_services.h"
#include "copy/design_collection_refresh.h"
#include "copy/design_elements.h"
#include "copy/file_writes.h"
#include "copy/graphic_group.h"
#include "copy/image_base64.h"
#include "copy/image_segments.h"
#include "copy/record_font_ids.h"
#include "copy/remove_window.h"
#include "copy/rendered_fields.h"
#include "copy/row_cells.h"
#include "copy/stored_form.h"
