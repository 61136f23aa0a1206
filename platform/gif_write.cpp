#include "platform/gif_write.h"

#include <gd.h>

#include <cstring>
#include <map>

#include "platform/status.h"

namespace plat::picture {

[[nodiscard]] STATUS WriteGif(const bitmap::IndexedImage& image, std::vector<uint8_t>* gif) {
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

bool ExactPalette(gdImagePtr picture, bitmap::IndexedImage* image) {
  const uint32_t width = static_cast<uint32_t>(gdImageSX(picture)), height = static_cast<uint32_t>(gdImageSY(picture));
  std::map<int, uint8_t> index;
  std::vector<uint8_t> pixels(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const int colour = gdImageTrueColorPixel(picture, x, y) & 0xFFFFFF;  // alpha is not kept
      auto found = index.find(colour);
      if (found == index.end()) {
        if (index.size() == 256) return false;
        found = index.emplace(colour, static_cast<uint8_t>(index.size())).first;
        image->palette.push_back(bitmap::Rgb{static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                  static_cast<uint8_t>(colour)});
      }
      pixels[size_t{y} * width + x] = found->second;
    }
  image->width = width;
  image->height = height;
  image->pixels = std::move(pixels);
  return true;
}

}  // namespace plat::picture
