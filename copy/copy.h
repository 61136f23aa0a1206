// Copying, attachments and images: what the rest of the library may call.
#pragma once

#include "copy/attachments.h"
#include "copy/copy_services.h"
#include "copy/design_elements.h"
#include "copy/file_writes.h"
#include "copy/image_segments.h"
#include "copy/record_font_ids.h"
#include "copy/remove_window.h"

#include <cstdint>

class RAZAviZiredod;

// The picture of an image resource written to a file: 0; 263 without
// working memory; 1028 for a missing resource, one without a picture, or a
// file that cannot be opened.
uint16_t WriteImageResourceToFile(RAZAviZiredod* session, const char* server, const char* path,
                                  const char* resource, const char* file_path);
