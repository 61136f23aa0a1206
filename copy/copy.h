// Copying, attachments and images: what the rest of the library may call.
#pragma once

#include "copy/copy_services.h"
#include "copy/image_segments.h"
#include "copy/remove_window.h"
#include "copy/file_write.h"
