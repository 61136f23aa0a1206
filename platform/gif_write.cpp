#include "platform/gif_write.h"

#include <gd.h>

#include <cstring>

#include "platform/status.h"

namespace plat::picture {

STATUS WriteGif(const bitmap::IndexedImage& image, std::vector<uint8_t>* gif) {
  if (image.width == 0 || image.height == 0 || image.palette.empty() || image.palette.size() > 256)
    return ERR_BAD_ARGUMENT;
  gdImagePtr im = gdImageCreate(static_cast<int>(image.width), static_cast<int>(image.height));
  if (im == nullptr) return ERR_NO_MEMORY;
  for (const bitmap::Rgb& c : image.palette) gdImageColorAllocate(im, c.r, c.g, c.b);
  if (image.transparent >= 0) gdImageColorTransparent(im, image.transparent);
  for (uint32_t y = 0; y < image.height; ++y)
    std::memcpy(im->pixels[y], image.pixels.data() + size_t{y} * image.width, image.width);
  int size = 0;
  void* bytes = gdImageGifPtr(im, &size);
  gdImageDestroy(im);
  if (bytes == nullptr || size <= 0) {
    gdFree(bytes);
    return ERR_NO_MEMORY;
  }
  const uint8_t* begin = static_cast<const uint8_t*>(bytes);
  gif->assign(begin, begin + size);
  gdFree(bytes);
  return NOERROR;
}

}  // namespace plat::picture
