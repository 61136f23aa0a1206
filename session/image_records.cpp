// Sizes of the image data of graphics in a record list.
#include "session/image_records.h"

#include <cstring>

#include "richtext/cdrecord/cdrecord.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"

namespace {

// The length test comes before the copy, so a record that ends inside the four bytes leaves *value
// as it was: offset 12 needs a record_length of at least 16.
bool ReadDword(const cdrecord_info* node, uint32_t offset, uint32_t* value) {
  if (!node->data || node->record_length < offset + 4) return false;
  std::memcpy(value, node->data + offset, 4);
  return true;
}

}  // namespace

bool ImageDataSize(const cdrecord_info* header, uint32_t* size) {
  if (!header || !size || header->record_type != kSigImageHeader || !header->next) return false;
  const cdrecord_info* next = header->next;
  // An extension record decides alone: if it is shorter than 8 bytes the answer is false, without
  // falling back to the header's value.
  if (next->record_type == kSigImageExtension) return ReadDword(next, 4, size);
  return ReadDword(header, 12, size);
}
