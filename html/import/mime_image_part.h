// The image parts of a MIME item, read for the HTML import, which resolves
// "cid:" sources with them. Records and their texts come from the ordinary
// heap (malloc) and belong to whoever holds the list.
#pragma once
#include <cstdint>

struct mime_image_part {
  uint8_t* data;            // the image file's bytes (owned), or null
  uint32_t length;
  uint16_t image_type;      // 1 GIF, 2 JPEG, 3 PNG
  int32_t from_attachment;  // the bytes came from an attachment of the note
  char* content_id;         // without its angle brackets, or null
  char* attachment_name;    // in the platform's character set, or null
  char* file_name;          // the name to give the image's file, or null
  mime_image_part* next;
};

// Frees every record of a list with the bytes and texts it owns.
void FreeMimeImageParts(mime_image_part* first);
