// GIFs of indexed pictures: byte for byte what libgd writes for the same
// palette, pixels and transparent colour, over pictures that fill the code
// table (and clear it), long runs, every colour-table size and the corner
// cases of the transparent index; and the pictures refused.
#include <gd.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/gif_write.h"
#include "platform/status.h"

using plat::bitmap::IndexedImage;
using plat::bitmap::Rgb;

namespace {

// What libgd writes for the picture, set up as a palette image of its own.
std::vector<uint8_t> LibgdGif(const IndexedImage& image) {
  gdImagePtr im = gdImageCreate(int(image.width), int(image.height));
  EXPECT_NE(im, nullptr);
  if (!im) return {};
  for (const Rgb& c : image.palette) gdImageColorAllocate(im, c.r, c.g, c.b);
  if (image.transparent >= 0) gdImageColorTransparent(im, image.transparent);
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x) im->pixels[y][x] = image.pixels[size_t{y} * image.width + x];
  int size = 0;
  void* bytes = gdImageGifPtr(im, &size);
  gdImageDestroy(im);
  std::vector<uint8_t> gif(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
  gdFree(bytes);
  return gif;
}

enum class Pixels { kNoise, kRuns, kOneColour, kStripes };

IndexedImage Picture(uint32_t width, uint32_t height, size_t colours, int transparent, Pixels kind,
                     std::mt19937* random) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  image.transparent = transparent;
  for (size_t i = 0; i < colours; ++i)
    image.palette.push_back(Rgb{uint8_t((*random)()), uint8_t((*random)()), uint8_t((*random)())});
  image.pixels.resize(size_t{width} * height);
  std::uniform_int_distribution<int> colour(0, int(colours) - 1), run(1, 40);
  uint8_t current = 0;
  int left = 0;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    switch (kind) {
      case Pixels::kNoise: image.pixels[i] = uint8_t(colour(*random)); break;
      case Pixels::kRuns:
        if (left-- <= 0) current = uint8_t(colour(*random)), left = run(*random);
        image.pixels[i] = current;
        break;
      case Pixels::kOneColour: image.pixels[i] = uint8_t(colours - 1); break;
      case Pixels::kStripes: image.pixels[i] = uint8_t((i / 3 + i / width) % colours); break;
    }
  }
  return image;
}

void ExpectSameAsLibgd(const IndexedImage& image, const std::string& what) {
  std::vector<uint8_t> gif;
  ASSERT_EQ(plat::picture::WriteGif(image, &gif), plat::NOERROR) << what;
  const std::vector<uint8_t> reference = LibgdGif(image);
  ASSERT_EQ(gif.size(), reference.size()) << what;
  size_t first = 0;
  while (first < gif.size() && gif[first] == reference[first]) ++first;
  EXPECT_EQ(first, gif.size()) << what << ": bytes " << int(first < gif.size() ? gif[first] : 0) << " and "
                               << int(first < gif.size() ? reference[first] : 0) << " differ first";
}

TEST(GifWrite, TheBytesOfLibgdForEveryTableSizeAndPixelKind) {
  std::mt19937 random(7);
  const size_t palettes[] = {1, 2, 3, 4, 5, 8, 9, 16, 17, 32, 33, 64, 65, 128, 129, 255, 256};
  const Pixels kinds[] = {Pixels::kNoise, Pixels::kRuns, Pixels::kOneColour, Pixels::kStripes};
  const struct { uint32_t width, height; } sizes[] = {{1, 1}, {3, 7}, {61, 40}, {400, 300}};
  for (size_t colours : palettes)
    for (Pixels kind : kinds)
      for (const auto& size : sizes) {
        const IndexedImage image = Picture(size.width, size.height, colours, -1, kind, &random);
        ExpectSameAsLibgd(image, std::to_string(colours) + " colours, kind " + std::to_string(int(kind)) +
                                     ", " + std::to_string(size.width) + "x" + std::to_string(size.height));
      }
}

// Many small noisy pictures: the probes of the string table meet every
// kind of slot, the one holding the first string of colour 0 among them.
TEST(GifWrite, TheBytesOfLibgdOverManyRandomPictures) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> side(1, 160), colours(1, 256), kind(0, 3);
  for (int i = 0; i < 300; ++i) {
    const IndexedImage image = Picture(uint32_t(side(random)), uint32_t(side(random)), size_t(colours(random)), -1,
                                       Pixels(kind(random)), &random);
    ExpectSameAsLibgd(image, "picture " + std::to_string(i));
  }
}

TEST(GifWrite, TheTransparentIndexAsLibgdTakesIt) {
  std::mt19937 random(3);
  const struct { size_t colours; int transparent; } cases[] = {
      {2, 0}, {2, 1}, {16, 7}, {256, 255},
      {16, 16},    // past the palette: still written
      {16, 200},   // far past it
      {256, 256},  // past every index a GIF has: not written
  };
  for (const auto& c : cases) {
    const IndexedImage image = Picture(37, 23, c.colours, c.transparent, Pixels::kRuns, &random);
    ExpectSameAsLibgd(image, std::to_string(c.colours) + " colours, transparent " + std::to_string(c.transparent));
  }
}

TEST(GifWrite, PicturesThatCannotBeWrittenAreRefused) {
  std::mt19937 random(5);
  const IndexedImage good = Picture(4, 4, 4, -1, Pixels::kNoise, &random);
  IndexedImage no_width = good, no_palette = good, big_palette = good, short_pixels = good, huge = good;
  no_width.width = 0;
  no_palette.palette.clear();
  big_palette.palette.resize(257);
  short_pixels.pixels.pop_back();
  huge.width = plat::bitmap::kMaxSide + 1;
  huge.pixels.resize(size_t{huge.width} * huge.height);
  for (const IndexedImage* image : {&no_width, &no_palette, &big_palette, &short_pixels, &huge}) {
    std::vector<uint8_t> gif;
    EXPECT_EQ(plat::picture::WriteGif(*image, &gif), plat::ERR_BAD_ARGUMENT);
  }
}

}  // namespace
