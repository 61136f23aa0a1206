#include "platform/gif_write.h"

#include <gd.h>

#include <map>

#include "platform/gif_lzw.h"
#include "platform/status.h"

namespace plat::picture {

namespace {

// The bits of a colour table entry index: the table holds 2^bits entries,
// the palette first and black after it.
int TableBits(size_t colours) {
  int bits = 1;
  while ((size_t{1} << bits) < colours) ++bits;
  return bits;
}

void PutWord(uint32_t value, std::vector<uint8_t>* out) {
  out->push_back(static_cast<uint8_t>(value & 0xFF));
  out->push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// The screen and its colour table; a transparent colour needs the later
// version of the format and its graphic control block.
void PutHead(const bitmap::IndexedImage& image, int bits, int transparent, std::vector<uint8_t>* out) {
  const char* magic = transparent < 0 ? "GIF87a" : "GIF89a";
  out->insert(out->end(), magic, magic + 6);
  PutWord(image.width, out);
  PutWord(image.height, out);
  out->push_back(static_cast<uint8_t>(0x80 | (bits - 1) << 4 | (bits - 1)));
  out->push_back(0);  // background colour
  out->push_back(0);  // aspect ratio not given
  for (size_t i = 0; i < (size_t{1} << bits); ++i) {
    const bitmap::Rgb colour = i < image.palette.size() ? image.palette[i] : bitmap::Rgb{};
    out->insert(out->end(), {colour.r, colour.g, colour.b});
  }
  if (transparent >= 0)
    out->insert(out->end(), {'!', 0xF9, 4, 1, 0, 0, static_cast<uint8_t>(transparent), 0});
}

}  // namespace

[[nodiscard]] STATUS WriteGif(const bitmap::IndexedImage& image, std::vector<uint8_t>* gif) {
  if (image.width == 0 || image.height == 0 || image.palette.empty() || image.palette.size() > 256)
    return ERR_BAD_ARGUMENT;
  if (bitmap::CheckImageSize(image.width, image.height) != NOERROR) return ERR_BAD_ARGUMENT;
  const size_t count = size_t{image.width} * image.height;
  if (image.pixels.size() != count) return ERR_BAD_ARGUMENT;
  const int bits = TableBits(image.palette.size());
  // An index a GIF cannot name is no transparent colour.
  const int transparent = image.transparent >= 0 && image.transparent < 256 ? image.transparent : -1;
  gif->clear();
  gif->reserve(count / 2 + 3 * (size_t{1} << bits) + 64);
  PutHead(image, bits, transparent, gif);
  gif->push_back(',');
  PutWord(0, gif);  // left
  PutWord(0, gif);  // top
  PutWord(image.width, gif);
  PutWord(image.height, gif);
  gif->push_back(0);  // no local colour table, not interlaced
  const int code_size = bits < 2 ? 2 : bits;
  gif->push_back(static_cast<uint8_t>(code_size));
  AppendLzwBlocks(image.pixels.data(), count, code_size, gif);
  gif->push_back(';');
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
