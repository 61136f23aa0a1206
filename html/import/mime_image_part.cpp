// Release of a list of MIME image parts.
#include "html/import/mime_image_part.h"

#include <cstdlib>

void FreeMimeImageParts(mime_image_part* first) {
  while (mime_image_part* part = first) {
    first = part->next;
    std::free(part->data);
    std::free(part->content_id);
    std::free(part->attachment_name);
    std::free(part->file_name);
    std::free(part);
  }
}
