// Attachment icons: every GIF opens in Pillow at the answered size, with
// caption ink where the caption goes, the background asked for, and never a
// byte past the caller's length.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/companion.h"
#include "platform/status.h"
#include "tests/platform/picture_check.h"

using namespace plat;

namespace {

// The output capacity Draw uses unless a test passes its own, as the damaged pictures test does.
constexpr uint32_t kSegment = 65406;

// Encodes bytes as padded base64 for the icon argument, three bytes to four characters. "Man" is
// 0x4D616E, whose six-bit groups are 19, 22, 5 and 46, giving "TWFu".
std::string Base64(const std::string& bytes) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts matter where char is signed: a byte of 0x80 or more would otherwise be
    // sign-extended and overwrite the bits of its neighbours.
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                 static_cast<uint8_t>(bytes[i + 2]);
    for (int k = 18; k >= 0; k -= 6) out += kAlphabet[v >> k & 63];
  }
  // One byte left over gives two characters and "==", two bytes give three characters and "=". The
  // missing bytes count as zero, so "M" alone becomes "TQ==".
  if (i < bytes.size()) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 | (i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) << 8 : 0);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += i + 1 < bytes.size() ? kAlphabet[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

// The outcome of one drawing call. Width and height are the ones the call answered, not read from
// the GIF, so a test can hold them against what the decoder finds.
struct Drawn {
  STATUS status = 0;
  std::string gif;
  uint16_t width = 0, height = 0;
};

// Draws into a buffer of the given capacity. The length goes in as the capacity and comes back as
// the number of bytes written, and the GIF is cut to it.
Drawn Draw(const char* icon, const char* caption, int kind, int points, const char* extension,
           const char* background = nullptr, const char* font = nullptr, uint32_t capacity = kSegment) {
  std::string buffer(capacity, '\0');
  uint32_t length = capacity;
  Drawn d;
  d.status = AnnotateGifToBuffer(icon, caption, buffer.data(), &length, kind, points, extension, background, font,
                                 &d.width, &d.height);
  // Checked before the cut, since substr clamps to the buffer and would hide an answered length
  // that is too large.
  EXPECT_LE(length, capacity);
  d.gif = buffer.substr(0, length);
  return d;
}

// Brightness from 0 to 255 of a pixel with red in the top byte and alpha in the lowest. The
// weights add up to 1000: white gives 255, and pure yellow 255 * 886 / 1000 = 225.
int Luminance(uint32_t rgba) {
  return static_cast<int>((rgba >> 24) * 299 + (rgba >> 16 & 0xFF) * 587 + (rgba >> 8 & 0xFF) * 114) / 1000;
}

// Dark pixels inside a box of the picture.
int InkIn(const picture_test::Picture& p, int x0, int y0, int x1, int y1) {
  // Ink is a fully opaque pixel with a luminance below 90. The white, yellow and light grey
  // backgrounds used here are far brighter and transparent pixels are left out, so a background
  // does not count as caption.
  int ink = 0;
  // The right and bottom edges are exclusive, and the box is clamped to the picture. A box lying
  // wholly outside counts zero instead of reading past the pixels.
  for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x)
      if ((p.Pixel(x, y) & 0xFF) == 0xFF && Luminance(p.Pixel(x, y)) < 90) ++ink;
  return ink;
}

// One row of arguments for Draw, with a label for failure messages. Kind 0 puts the caption beside
// the icon and kind 1 under it; a null pointer is passed on as it is.
struct IconCase {
  const char* what;
  const char* caption;
  int kind;
  int points;
  const char* extension;
  const char* background;
  const char* font;
};

// The order matters: the test compares rows 0, 4 and 10 by index, so a new row belongs at the end.
// A new background colour also needs its expected corner pixel added in the test.
const std::vector<IconCase> kIconCases = {
    {"caption under", "report.pdf", 1, 12, ".pdf", nullptr, nullptr},
    {"caption beside", "report.pdf", 0, 12, ".pdf", nullptr, "Arial"},
    {"no extension", "README", 1, 12, nullptr, nullptr, nullptr},
    {"unknown extension", "data.qqq", 1, 10, "qqq", nullptr, nullptr},
    {"long caption wraps", "Quarterly results for the whole financial year 2024, final version.xlsx", 1, 12,
     ".xlsx", nullptr, nullptr},
    {"Japanese through a font file", "\xE5\xA0\xB1\xE5\x91\x8A.docx", 1, 12, ".docx", nullptr,
     "c:\\windows\\fonts\\meiryo.ttc"},
    {"Thai through a font file", "\xE0\xB8\xA3\xE0\xB8\xB2\xE0\xB8\xA2.txt", 1, 12, ".txt", nullptr,
     "c:\\windows\\fonts\\angsa.ttf"},
    {"unknown face", "plan.ppt", 1, 14, ".ppt", nullptr, "No Such Face"},
    {"yellow background", "(Attachment removed)", 0, 11, ".zip", "rgba(255,255,0,1)", nullptr},
    {"grey background", "suffix", 1, 10, nullptr, "rgba(239, 239, 239, 1)", nullptr},
    {"largest point size", "big.gif", 1, 72, ".gif", nullptr, nullptr},
    {"ampersand stays itself", "R&amp;D &#65;.doc", 1, 12, ".doc", nullptr, nullptr},
};

TEST(AnnotateGif, IconsWithCaptionsOpenAtTheirSizeWithCaptionInk) {
  const picture_test::ScratchFolder folder;
  std::vector<std::string> files;
  std::vector<Drawn> drawn;
  for (const IconCase& c : kIconCases) {
    // Drawings, files and rows share one index, which the second loop relies on. The assertion
    // below stops the test before a failed drawing is written out and decoded.
    drawn.push_back(Draw(nullptr, c.caption, c.kind, c.points, c.extension, c.background, c.font));
    ASSERT_EQ(drawn.back().status, NOERROR) << c.what;
    files.push_back(folder + "/" + std::to_string(files.size()) + ".gif");
    picture_test::WriteBytes(files.back(), drawn.back().gif.data(), drawn.back().gif.size());
  }
  const std::vector<picture_test::Picture> pictures = picture_test::DecodeWithPillow(files);
  for (size_t i = 0; i < kIconCases.size(); ++i) {
    const IconCase& c = kIconCases[i];
    const picture_test::Picture& p = pictures[i];
    // This comes first because the size and pixels of a picture that did not decode say nothing.
    ASSERT_EQ(p.error, "") << c.what;
    EXPECT_EQ(p.format, "GIF") << c.what;
    EXPECT_EQ(p.width, drawn[i].width) << c.what;
    EXPECT_EQ(p.height, drawn[i].height) << c.what;
    // The icon is 32 pixels square at the top left (beside) or top centre
    // (under); the caption's ink lies past it.
    const int ink = c.kind == 0 ? InkIn(p, 36, 0, p.width, p.height) : InkIn(p, 0, 36, p.width, p.height);
    EXPECT_GT(ink, 15) << c.what;
    // A bare icon picture is 36 pixels high. A one-line caption beside it may add little height
    // but must widen the picture, while a caption underneath must push the height past 40.
    if (c.kind == 0) {
      EXPECT_LE(p.height, 40) << c.what;
      EXPECT_GT(p.width, 80) << c.what;
    } else {
      EXPECT_GT(p.height, 40) << c.what;
    }
    if (c.background != nullptr) {
      // The corner shows the background, as neither the icon nor the caption reaches it. The value
      // 239 is 0xEF, so opaque grey reads as 0xEFEFEFFF.
      const uint32_t corner = p.Pixel(0, 0);
      const uint32_t want = std::string(c.background).find("255,255,0") != std::string::npos ? 0xFFFF00FF : 0xEFEFEFFF;
      EXPECT_EQ(corner, want) << c.what;
    }
  }
  // Long captions wrap onto lines of their own; larger points make larger pictures.
  EXPECT_GT(drawn[4].height, drawn[0].height + 20);
  // Row 10 uses 72 points where row 0 uses 12, so the text alone more than doubles the height.
  EXPECT_GT(drawn[10].height, drawn[0].height * 2);
}

TEST(AnnotateGif, WithoutCaptionTheIconAloneAndTransparentBackgrounds) {
  const picture_test::ScratchFolder folder;
  // A null caption and an empty one must give identical bytes. The result is the 32 pixel icon
  // with two pixels on each side, 36 in all.
  Drawn plain = Draw(nullptr, nullptr, 1, 12, ".pdf");
  Drawn empty = Draw(nullptr, "", 1, 12, ".pdf");
  Drawn clear = Draw(nullptr, "x.pdf", 1, 12, ".pdf", "rgba(239,239,239,0)");
  ASSERT_EQ(plain.status, NOERROR);
  EXPECT_TRUE(plain.gif == empty.gif);
  EXPECT_EQ(plain.width, 36);
  EXPECT_EQ(plain.height, 36);
  picture_test::WriteBytes(folder + "/plain.gif", plain.gif.data(), plain.gif.size());
  picture_test::WriteBytes(folder + "/clear.gif", clear.gif.data(), clear.gif.size());
  auto pictures = picture_test::DecodeWithPillow({folder + "/plain.gif", folder + "/clear.gif"});
  EXPECT_EQ(pictures[0].width, 36);
  EXPECT_EQ(pictures[0].Pixel(0, 0), 0xFFFFFFFFu);  // white unless asked
  EXPECT_EQ(pictures[1].Pixel(0, 0) & 0xFF, 0u);    // alpha 0: transparent
  // A transparent background must not take the caption with it: InkIn counts only opaque pixels,
  // so the letters have to be solid.
  EXPECT_GT(InkIn(pictures[1], 0, 36, pictures[1].width, pictures[1].height), 5);
  // An unreadable background is white.
  EXPECT_TRUE(Draw(nullptr, nullptr, 1, 12, ".pdf", "rgba(300,0,0,1)").gif == plain.gif);
  // A colour name falls back to white just as the out-of-range channel of 300 does, and the
  // picture matches the plain one byte for byte.
  EXPECT_TRUE(Draw(nullptr, nullptr, 1, 12, ".pdf", "blue").gif == plain.gif);
}

// The first capacity is the exact size of the finished GIF, so success may not depend on spare
// room. For the others, comparison with that size decides which outcome is expected.
TEST(AnnotateGif, NeverWritesPastTheCallersLength) {
  Drawn whole = Draw(nullptr, "report.pdf", 1, 12, ".pdf");
  ASSERT_EQ(whole.status, NOERROR);
  for (uint32_t capacity : {static_cast<uint32_t>(whole.gif.size()), 4095u, 200u, 0u}) {
    // The 64 marker bytes after the capacity reveal a write past the end, and they keep the buffer
    // non-empty when the capacity is 0.
    std::string buffer(capacity + 64, '\xAB');
    uint32_t length = capacity;
    // Starting from 9 shows that a failed call really sets the width to zero and does not merely
    // leave it alone.
    uint16_t w = 9, h = 9;
    STATUS status = AnnotateGifToBuffer(nullptr, "report.pdf", buffer.data(), &length, 1, 12, ".pdf", nullptr,
                                        nullptr, &w, &h);
    if (capacity >= whole.gif.size()) {
      EXPECT_EQ(status, NOERROR) << capacity;
      EXPECT_TRUE(buffer.substr(0, length) == whole.gif);
    } else {
      EXPECT_EQ(status, ERR_OUTPUT_TOO_SMALL) << capacity;
      EXPECT_EQ(length, 0u);
      EXPECT_EQ(w, 0);
      // A picture that does not fit is not written in part: the caller's bytes stay as they were.
      EXPECT_EQ(buffer.substr(0, capacity), std::string(capacity, '\xAB')) << "nothing written";
    }
    EXPECT_EQ(buffer.substr(capacity), std::string(64, '\xAB')) << capacity;
  }
  uint32_t length = 100;
  EXPECT_EQ(AnnotateGifToBuffer(nullptr, "a", nullptr, &length, 1, 12, nullptr, nullptr, nullptr, nullptr, nullptr),
            ERR_BAD_ARGUMENT);
}

TEST(AnnotateGif, PassedPicturesAreDrawnAndUnreadableOnesGiveTheExtensionsIcon) {
  const picture_test::ScratchFolder folder;
  const std::string gif = picture_test::MakePicture("GIF", 40, 24, folder + "/in.gif");
  const std::string jpeg = picture_test::MakePicture("JPEG", 50, 30, folder + "/in.jpg");
  const std::string png = picture_test::MakePicture("PNG", 20, 60, folder + "/in.png");
  const std::string large = picture_test::MakePicture("PNG", 600, 300, folder + "/large.png");
  ASSERT_FALSE(gif.empty() || jpeg.empty() || png.empty() || large.empty());
  // The reference for unreadable icons, drawn with the same caption and settings, so those cases
  // can be compared byte for byte.
  const Drawn fallback = Draw(nullptr, "pic.pdf", 1, 12, ".pdf");
  // The icon argument is a prefix, a comma and base64 data. A width of 0 marks a case that must
  // fall back.
  struct Case {
    std::string icon;
    int width, height;  // of the picture as drawn; 0: the extension's icon
  };
  // CUSTOM takes both PNG and GIF data, in either letter case. The 600 x 300 picture shrinks to
  // 256 wide, and its height follows as 300 * 256 / 600 = 128. The last case overwrites the GIF's
  // size fields, low byte first: 0x88 0x13 is 0x1388, or 5000.
  const std::vector<Case> cases = {
      {"GIF," + Base64(gif), 40, 24},
      {"JPEG," + Base64(jpeg), 50, 30},
      {"CUSTOM," + Base64(png), 20, 60},
      {"custom," + Base64(gif), 40, 24},
      {"CUSTOM," + Base64(large), 256, 128},  // drawn scaled down
      {"GIF,not base64 at all!", 0, 0},
      {"JPEG," + Base64(std::string(300, '\x17')), 0, 0},
      {"GIF," + Base64(gif.substr(0, 30)), 0, 0},
      {"PNG," + Base64(png), 0, 0},  // no such prefix
      {"GIF," + Base64(std::string("GIF89a\x88\x13\x88\x13", 10) + gif.substr(10)), 0, 0},  // 5000 x 5000
  };
  std::vector<std::string> files;
  // Only cases that show their own picture are kept, in step with files. The pointers stay valid
  // because cases is constant and never grows.
  std::vector<const Case*> drawn;
  for (const Case& c : cases) {
    Drawn d = Draw(c.icon.c_str(), "pic.pdf", 1, 12, ".pdf");
    ASSERT_EQ(d.status, NOERROR) << c.icon.substr(0, 20);
    if (c.width == 0) {
      EXPECT_TRUE(d.gif == fallback.gif) << c.icon.substr(0, 20);
      continue;
    }
    files.push_back(folder + "/out" + std::to_string(files.size()) + ".gif");
    picture_test::WriteBytes(files.back(), d.gif.data(), d.gif.size());
    drawn.push_back(&c);
  }
  const std::vector<picture_test::Picture> pictures = picture_test::DecodeWithPillow(files);
  for (size_t i = 0; i < drawn.size(); ++i) {
    const Case& c = *drawn[i];
    const picture_test::Picture& p = pictures[i];
    // The drawn picture needs two pixels of margin on each side, and the caption at least ten more
    // rows below.
    EXPECT_GE(p.width, c.width + 4) << c.icon.substr(0, 20);
    EXPECT_GE(p.height, c.height + 4 + 10) << c.icon.substr(0, 20);
    // The search starts below the picture, so its own dark pixels are not taken for caption. For
    // the 24 pixel high GIF it starts at row 27.
    EXPECT_GT(InkIn(p, 0, c.height + 3, p.width, p.height), 15) << c.icon.substr(0, 20);
  }
  // An icon drawn again with a second caption beside it, as the package
  // icons are: the first picture is kept whole.
  Drawn first = Draw(nullptr, "report.doc", 1, 12, ".doc");
  std::string again = "CUSTOM," + Base64(first.gif);
  Drawn second = Draw(again.c_str(), "(Attachment removed)", 0, 11, ".doc", "rgba(255,255,0,1)");
  ASSERT_EQ(second.status, NOERROR);
  // Growth of exactly 4, the two margins, shows that the earlier icon with its caption was placed
  // at full size.
  EXPECT_EQ(second.height, first.height + 4);
  EXPECT_GT(second.width, first.width + 60);
}

// Pictures are outside input: damaged ones are drawn or replaced by the
// icon, never a crash.
TEST(AnnotateGif, SeededDamagedPicturesGiveAPicture) {
  const picture_test::ScratchFolder folder;
  const std::vector<std::string> sources = {picture_test::MakePicture("GIF", 12, 9, folder + "/a.gif"),
                                            picture_test::MakePicture("JPEG", 16, 8, folder + "/a.jpg"),
                                            picture_test::MakePicture("PNG", 7, 5, folder + "/a.png"),
                                            picture_test::MakePicture("BMP", 6, 6, folder + "/a.bmp")};
  // The fixed seed repeats the same damage, so a round number reported by a failure can be run
  // again.
  std::mt19937 random(77);
  // The rounds take the four formats in turn, alternate the caption position, and give every fifth
  // picture a caption.
  for (int round = 0; round < 150; ++round) {
    std::string bytes = sources[round % sources.size()];
    ASSERT_FALSE(bytes.empty());
    // Each round makes one to six changes. About one in four first cuts the data to a random
    // length, which may be zero.
    for (int k = 1 + static_cast<int>(random() % 6); k > 0; --k) {
      if (random() % 4 == 0) bytes.resize(random() % (bytes.size() + 1));
      // Without this break the next line would take a remainder by zero. The icon is then a bare
      // "CUSTOM," and must still give a picture.
      if (bytes.empty()) break;
      bytes[random() % bytes.size()] = static_cast<char>(random());
    }
    const std::string icon = "CUSTOM," + Base64(bytes);
    Drawn d = Draw(icon.c_str(), round % 5 ? nullptr : "x.bin", round % 2, 10, ".bin", nullptr, nullptr, 65342);
    ASSERT_EQ(d.status, NOERROR) << round;
    // Ten bytes cover the GIF signature and the width and height after it.
    ASSERT_GE(d.gif.size(), 10u);
    EXPECT_EQ(d.gif.substr(0, 6), "GIF87a");
  }
}

}  // namespace
