// Picture sizes from the first bytes of GIF, PNG, JPEG and BMP files, and
// the frame size of GIFs; damaged headers and any prefix give an answer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/image_header.h"
#include "tests/platform/picture_check.h"

using namespace plat::picture;

namespace {

HeaderResult Read(const std::string& bytes, ImageKind* kind, uint32_t* w, uint32_t* h) {
  return ReadImageHeader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kind, w, h);
}

TEST(ImageHeader, SizesOfEveryKindAndWhatTheirPrefixesAnswer) {
  const picture_test::ScratchFolder folder;
  struct Case {
    const char* format;
    ImageKind kind;
  };
  for (const Case& c : std::vector<Case>{{"GIF", ImageKind::Gif}, {"PNG", ImageKind::Png},
                                         {"JPEG", ImageKind::Jpeg}, {"BMP", ImageKind::Bmp}}) {
    const std::string bytes = picture_test::MakePicture(c.format, 321, 123, folder + "/p." + c.format);
    ASSERT_FALSE(bytes.empty()) << c.format;
    ImageKind kind;
    uint32_t w, h;
    ASSERT_EQ(Read(bytes, &kind, &w, &h), HeaderResult::Size) << c.format;
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(w, 321u);
    EXPECT_EQ(h, 123u);
    // Once a prefix has given a size, every longer one must give it too; before that an answer may
    // be anything but NotAPicture, or a picture still loading would be rejected.
    bool sized = false;
    // Each round copies its prefix, so the limit of 2000 bounds the work; it also means that the
    // size has to be known within that many bytes.
    for (size_t n = 0; n <= std::min<size_t>(bytes.size(), 2000); ++n) {  // a picture arriving byte by byte
      HeaderResult result = Read(bytes.substr(0, n), &kind, &w, &h);
      if (sized) {
        ASSERT_EQ(result, HeaderResult::Size) << c.format << " " << n;
      } else {
        ASSERT_NE(result, HeaderResult::NotAPicture) << c.format << " " << n;
        sized = result == HeaderResult::Size;
      }
    }
    EXPECT_TRUE(sized) << c.format;
  }
  const std::string gif = picture_test::MakePicture("GIF", 9, 4, folder + "/f.gif");
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(GifFirstFrameSize(reinterpret_cast<const uint8_t*>(gif.data()), gif.size(), &w, &h));
  EXPECT_EQ(w, 9u);
  EXPECT_EQ(h, 4u);
}

TEST(ImageHeader, DamagedHeadersAreNoPictures) {
  ImageKind kind;
  uint32_t w, h;
  // The explicit lengths keep the zero bytes inside the literals, at which a plain C string would
  // end. Among the cases are a PNG whose first chunk is named IHDX instead of IHDR, and a JPEG
  // segment of length 1, less than the two bytes the length field itself takes.
  for (const std::string& bytes :
       {std::string("hello"), std::string("GIF89a\0\0\x05\0", 10), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDX", 16) + std::string(8, 1),
        std::string("\xFF\xD8\xFF\xDA\0\x02", 6), std::string("\xFF\xD8\xFF\xE0\0\x01", 6),
        std::string("BM") + std::string(12, '\0') + std::string("\x10\0\0\0", 4) + std::string(8, '\0')})
    EXPECT_EQ(Read(bytes, &kind, &w, &h), HeaderResult::NotAPicture) << bytes.size();
  // No bytes at all could still become any picture, so the answer is NeedMore and not a refusal.
  EXPECT_EQ(Read("", &kind, &w, &h), HeaderResult::NeedMore);
}

// Outside input: random bytes and damaged headers are read within bounds.
TEST(ImageHeader, SeededRandomBytesStayWithinBounds) {
  std::mt19937 random(5);
  const std::vector<std::string> starts = {"GIF89a", "\x89PNG\r\n\x1a\n", "\xFF\xD8", "BM", ""};
  for (int round = 0; round < 20000; ++round) {
    // The starts take turns, so that most rounds get past the signature and reach the code behind
    // it; the empty one leaves the first bytes to chance.
    std::string bytes = starts[round % starts.size()];
    const size_t extra = random() % 64;
    // About one byte in four is 0xFF, the byte that begins a JPEG marker, so the JPEG reader meets
    // many more markers than evenly spread bytes would give it.
    for (size_t i = 0; i < extra; ++i) bytes += static_cast<char>(random() % 4 ? random() : 0xFF);
    // The copy has no terminator or spare room behind the data as a string has, so a read past the
    // end leaves the allocation, where a memory checker can see it.
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    ImageKind kind;
    uint32_t w, h;
    if (ReadImageHeader(exact.data(), exact.size(), &kind, &w, &h) == HeaderResult::Size) {
      EXPECT_GT(w, 0u);
      EXPECT_GT(h, 0u);
    }
    // The result does not matter here, only that the call reads within its input.
    GifFirstFrameSize(exact.data(), exact.size(), &w, &h);
  }
}

}  // namespace
