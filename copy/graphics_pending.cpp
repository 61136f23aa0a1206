// Graphics and attachment services that a later step builds.
#include "copy/copy_services.h"

#include "session/session.h"

namespace {
constexpr uint16_t kDefaultImageSide = 100;
}  // namespace

// not built yet: image sizes read from the image data (the default size)
void GetGraphicSize(const cdrecord_info*, uint16_t* width, uint16_t* height) {
  if (width) *width = kDefaultImageSide;
  if (height) *height = kDefaultImageSide;
}
// not built yet: GIF header sizes (the default size)
void GetGIFSize(const void*, uint16_t* width, uint16_t* height) {
  if (width) *width = kDefaultImageSide;
  if (height) *height = kDefaultImageSide;
}
// not built yet: graphics from pictures in memory (the picture is refused)
plat::STATUS AppendGraphicFromMemory(const void*, uint32_t, int32_t, cdwriter_info*, uint16_t, uint16_t,
                                     const char*) {
  return kStatusNoNote;
}
