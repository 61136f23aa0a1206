// Base64 sizes and decoding, checked against what coreutils `base64` writes.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "richtext/records/recordlist.h"
#include "session/base64.h"

namespace {

// Lengths of `base64` output for n bytes: -w 0; -w 76 with CR LF line ends;
// -w 76; -w 72 (the tool ends its last line too).
struct SizeCase {
  uint32_t count;
  uint32_t unbroken, crlf76, lf76, lf72;
};
const SizeCase kCoreutilsSizes[] = {
    {1, 4, 6, 5, 5},
    {2, 4, 6, 5, 5},
    {3, 4, 6, 5, 5},
    {4, 8, 10, 9, 9},
    {5, 8, 10, 9, 9},
    {53, 72, 74, 73, 73},
    {54, 72, 74, 73, 73},
    {55, 76, 78, 77, 78},
    {56, 76, 78, 77, 78},
    {57, 76, 78, 77, 78},
    {58, 80, 84, 82, 82},
    {59, 80, 84, 82, 82},
    {100, 136, 140, 138, 138},
    {1000, 1336, 1372, 1354, 1355},
    {4095, 5460, 5604, 5532, 5536},
    {65406, 87208, 89504, 88356, 88420},
    {100000, 133336, 136846, 135091, 135188},
};

TEST(Base64Sizes, MatchTheLengthsCoreutilsWrites) {
  const char bytes[1] = {0};
  for (const auto& c : kCoreutilsSizes) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(GetBase64EncodedLength(bytes, c.count, 0, 0), c.unbroken);
    EXPECT_EQ(GetBase64EncodedLength(bytes, c.count, 2, 0), c.unbroken);
    EXPECT_EQ(GetBase64EncodedLength(bytes, c.count, 0, 1), c.crlf76);
    EXPECT_EQ(GetBase64EncodedLength(bytes, c.count, 1, 1), c.lf76);
    EXPECT_EQ(GetBase64EncodedLength(bytes, c.count, 7, 1), c.lf76);  // other modes count as 1
    EXPECT_EQ(GetBase64EncodedLength(bytes, c.count, 2, 1), c.lf72);
    EXPECT_EQ(GetBase64EncodedLength76(c.count, 0, 1), c.crlf76);
    EXPECT_EQ(GetBase64EncodedLength76(c.count, 1, 1), c.lf76);
    EXPECT_EQ(GetBase64EncodedLength76(c.count, 2, 1), c.lf76);  // 76 columns even in mode 2
    EXPECT_EQ(GetBase64EncodedLength76(c.count, 2, 0), c.unbroken);
  }
}

TEST(Base64Sizes, NothingToEncodeGivesZero) {
  EXPECT_EQ(GetBase64EncodedLength(nullptr, 10, 0, 1), 0u);
  EXPECT_EQ(GetBase64EncodedLength("x", 0, 0, 1), 0u);
  EXPECT_EQ(GetBase64EncodedLength76(0, 0, 1), 0u);
}

TEST(Base64Sizes, LargeCountsStayUnsigned32Bit) {
  // 3,000,000,000 bytes: 4,000,000,000 characters in 52,631,579 lines.
  EXPECT_EQ(GetBase64EncodedLength76(3000000000u, 0, 0), 4000000000u);
  EXPECT_EQ(GetBase64EncodedLength76(3000000000u, 1, 1), 4000000000u + 52631579u);
}

TEST(Base64Sizes, LengthsBeyond32BitsSaturateInsteadOfWrapping) {
  // A wrapped length would size a buffer far smaller than the text written
  // into it; the largest value makes every caller refuse instead.
  const struct {
    uint32_t count;
    uint16_t mode;
    int breaks;
  } cases[] = {
      {3221225472u, 0, 0},  // 4,294,967,296 characters: one more than 32 bits hold
      {0xFFFFFFFFu, 1, 0},
      {3200000000u, 0, 1},  // the characters fit; with their line ends they do not
      {3200000000u, 2, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetBase64EncodedLength76(c.count, c.mode, c.breaks), 0xFFFFFFFFu) << c.count;
    EXPECT_EQ(GetBase64EncodedLength("x", c.count, c.mode, c.breaks), 0xFFFFFFFFu) << c.count;
  }
}

TEST(Base64CharValue, CoversTheAlphabetPaddingAndOthers) {
  const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; i < alphabet.size(); ++i) EXPECT_EQ(Base64CharValue(alphabet[i]), int(i));
  EXPECT_EQ(Base64CharValue('='), -2);
  for (char c : {'-', '_', '\r', '\n', ' ', '\0', char(0xC3)}) EXPECT_EQ(Base64CharValue(c), -1);
}

std::vector<uint8_t> Decode(const std::string& text) {
  std::vector<uint8_t> out(text.size() * 3 / 4 + 1);
  out.resize(DecodeBase64(text.data(), out.data(), uint32_t(text.size())));
  return out;
}

std::vector<uint8_t> Bytes(const char* s) { return {s, s + std::strlen(s)}; }

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(DecodeBase64, DecodesWhatCoreutilsWrote) {
  struct Case {
    const char* text;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> all(256), pattern(100);
  for (size_t i = 0; i < all.size(); ++i) all[i] = uint8_t(i);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t((i * 73 + 11) % 256);
  const Case cases[] = {
      {"", {}},
      {"Zg==\n", Bytes("f")},
      {"Zm8=\n", Bytes("fo")},
      {"Zm9v\n", Bytes("foo")},
      {"Zm9vYg==\n", Bytes("foob")},
      {"Zm9vYmE=\n", Bytes("fooba")},
      {"Zm9vYmFy\n", Bytes("foobar")},
      {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\n"
       "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3Bx\n"
       "cnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmq\n"
       "q6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj\n"
       "5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==\n",
       all},
      {"C1Sd5i94wQpTnOUud8AJUpvkLXa/CFGa4yx1vgdQmeIrdL0GT5jhKnO8BU6X4ClyuwRNlt8ocboD\n"
       "TJXeJ3C5AkuU3SZvuAFKk9wlbrcASZLbJG22/0iR2iNstf5HkNkia7T9Rg==\n",
       pattern},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Decode(c.text), c.bytes);
    EXPECT_EQ(Decode(WithCrLf(c.text)), c.bytes);
    std::string unbroken;
    for (const char* p = c.text; *p; ++p) {
      if (*p != '\n') unbroken += *p;
    }
    EXPECT_EQ(Decode(unbroken), c.bytes);
    EXPECT_EQ(Decode("***\r\n" + std::string(c.text)), c.bytes);  // a leading line skipped
  }
}

TEST(DecodeBase64, GoesOnAfterPaddingAndDropsLeftoverBits) {
  // "Zg==" leaves four bits that the text after it continues.
  EXPECT_EQ(Decode("Zg==Zm8="), (std::vector<uint8_t>{'f', 6, 'f'}));
  EXPECT_EQ(Decode("Zm9vY"), Bytes("foo"));  // six bits left over
  EXPECT_EQ(DecodeBase64(nullptr, nullptr, 4), 0u);
}

// Arbitrary text never writes past three quarters of its length.
TEST(DecodeBase64, RandomTextStaysWithinItsBuffer) {
  std::mt19937 rng(4648);
  for (int round = 0; round < 2000; ++round) {
    std::string text(rng() % 200, '\0');
    for (auto& c : text) c = char(rng());
    std::vector<uint8_t> out(text.size() * 3 / 4);
    const uint32_t n = DecodeBase64(text.data(), out.data(), uint32_t(text.size()));
    EXPECT_LE(n, out.size());
  }
}

// Image graphics in a record list: header 125 with its data size at offset
// 12, or a record 82 right after it with the size at offset 4.
struct Node {
  std::vector<uint8_t> bytes;
  cdrecord_info info{};
};

void SetDword(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

TEST(GetImageRecordEncodedLength, TakesTheSizeFromTheHeaderOrTheRecordAfterIt) {
  Node header, ext, segment;
  header.bytes.assign(28, 0);
  SetDword(header.bytes, 12, 57);
  ext.bytes.assign(12, 0);
  SetDword(ext.bytes, 4, 58);
  segment.bytes.assign(20, 0);
  auto link = [](Node& n, uint16_t sig, Node* next) {
    n.info.record_type = sig;
    n.info.record_length = uint32_t(n.bytes.size());
    n.info.data = n.bytes.data();
    n.info.next = next ? &next->info : nullptr;
  };
  link(header, 125, &segment);
  link(segment, 124, nullptr);
  EXPECT_EQ(GetImageRecordEncodedLength(&header.info, 0, 1), 78u);
  EXPECT_EQ(GetImageRecordEncodedLength(&header.info, 1, 1), 77u);
  EXPECT_EQ(GetImageRecordEncodedLength(&header.info, 1, 0), 76u);

  link(header, 125, &ext);
  link(ext, 82, &segment);
  EXPECT_EQ(GetImageRecordEncodedLength(&header.info, 0, 1), 84u);

  link(header, 125, nullptr);  // no record after the header
  EXPECT_EQ(GetImageRecordEncodedLength(&header.info, 0, 1), 0u);
  link(header, 124, &segment);  // not an image header
  EXPECT_EQ(GetImageRecordEncodedLength(&header.info, 0, 1), 0u);
  EXPECT_EQ(GetImageRecordEncodedLength(nullptr, 0, 1), 0u);
  link(header, 125, &segment);
  header.info.record_length = 14;  // too short to hold the size
  EXPECT_EQ(GetImageRecordEncodedLength(&header.info, 0, 1), 0u);
}

}  // namespace
