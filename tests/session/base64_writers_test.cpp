// The base64 writers of blocks in memory: the line layouts, the named-cache
// writer and RFC 2047 words, read back with base64 -d.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "session/session.h"
#include "session/base64_lines.h"
#include "tests/support/temp_dir.h"

namespace {

// No file is passed, so the text lands in out and the return value is its length without the
// terminator. Twice the input plus 64 covers the 4/3 growth and the line breaks; mode 3 can turn 3
// bytes into 8 characters, so this room suits it for short inputs only.
std::string Encode(const std::string& bytes, uint16_t mode, int breaks) {
  std::string out(bytes.size() * 2 + 64, '\0');
  const uint32_t n =
      EncodeBase64(nullptr, out.data(), bytes.data(), uint32_t(bytes.size()), nullptr, mode, breaks);
  EXPECT_EQ(out[n], '\0');
  out.resize(n);
  return out;
}

std::string Decoded(const std::string& text) {
  testsupport::TempDataDir dir("base64-d");
  {
    // The inner block closes the file, and so flushes it, before the command reads it.
    std::ofstream in(dir.path() + "/in", std::ios::binary);
    in << text;
  }
  // -i makes the decoder skip bytes outside the alphabet, such as the carriage returns of mode 0
  // and the leading spaces of mode 2.
  EXPECT_EQ(std::system(("base64 -di \"" + dir.path() + "/in\" > \"" + dir.path() + "/out\"").c_str()),
            0);
  std::ifstream out(dir.path() + "/out", std::ios::binary);
  std::ostringstream bytes;
  bytes << out.rdbuf();
  return bytes.str();
}

// The standard fixes this engine's sequence, so a seed gives the same bytes on each run.
std::string Bytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& b : bytes) b = char(random() & 0xFF);
  return bytes;
}

// 57 bytes make 19 groups, a full line of 76 characters, and a 58th byte starts a second line.
// Mode 2 breaks after 54 bytes (72 characters) and begins the next line with a space. With breaks
// on, the last line ends in one too.
TEST(Base64Writers, LineLayouts) {
  const std::string b57(57, 'a'), b58(58, 'a'), b54(54, 'a'), b55(55, 'a');
  struct Row {
    std::string bytes;
    uint16_t mode;
    int breaks;
    std::string text;
  } rows[] = {
      {"f", 0, 1, "Zg==\r\n"},
      {"fo", 0, 1, "Zm8=\r\n"},
      {"foo", 0, 1, "Zm9v\r\n"},
      {"foobar", 0, 0, "Zm9vYmFy"},
      {b57, 0, 1, Encode(b57, 0, 0) + "\r\n"},
      {b58, 0, 1, Encode(b57, 0, 0) + "\r\nYQ==\r\n"},
      {b54, 2, 1, Encode(b54, 0, 0) + "\n"},
      {b55, 2, 1, Encode(b54, 0, 0) + "\n YQ==\n"},
      {b57, 1, 1, Encode(b57, 0, 0) + "\n"},
      {b57, 7, 1, Encode(b57, 0, 0) + "\n"},  // modes above 3 as 1
      {std::string("\xFF\xFF\xFF", 3), 3, 0, "\\/\\/\\/\\/"},
      {std::string("\xFF\xFF\xFF", 3), 3, 1, "\\/\\/\\/\\/\\r\\n"},
      // The last one or two bytes are escaped like the groups before them.
      {std::string("\xFF", 1), 3, 0, "\\/w=="},
      {std::string("\xFF\xFF", 2), 3, 0, "\\/\\/8="},
      {std::string("\xFF\xFF\xFF\xFF", 4), 3, 0, "\\/\\/\\/\\/\\/w=="},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.bytes.size()) + " mode " + std::to_string(row.mode));
    EXPECT_EQ(Encode(row.bytes, row.mode, row.breaks), row.text);
  }
  EXPECT_EQ(Encode(b57, 0, 0).size(), 76u);
}

// Mode 3 is left out: the decoder would skip its backslashes but take the r and n of an escaped
// break for base64 letters.
TEST(Base64Writers, EveryLayoutReadsBackWithBase64Decode) {
  for (size_t n : {1u, 2u, 3u, 56u, 57u, 58u, 1000u, 65536u}) {
    const std::string bytes = Bytes(n, unsigned(n));
    for (uint16_t mode : {0, 1, 2}) {
      for (int breaks : {0, 1}) {
        SCOPED_TRACE(std::to_string(n) + " " + std::to_string(mode) + " " + std::to_string(breaks));
        EXPECT_EQ(Decoded(Encode(bytes, mode, breaks)), bytes);
      }
    }
  }
}

TEST(Base64Writers, AFileTakesEverythingAndACodeThreeLineIsEscaped) {
  testsupport::TempDataDir dir("base64-file");
  const std::string path = dir.path() + "/out";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  char buffer[256] = "untouched";
  const std::string bytes(57, '\xFF');
  EXPECT_EQ(EncodeBase64(nullptr, buffer, bytes.data(), uint32_t(bytes.size()), file, 3, 1), 0u);
  std::fclose(file);
  EXPECT_STREQ(buffer, "untouched");
  std::ifstream in(path, std::ios::binary);
  std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 57 bytes of 0xFF encode to 76 slashes, two characters each once escaped: 152, or 156 with the
  // escaped break.
  EXPECT_GT(line.size(), 80u);
  EXPECT_EQ(line.substr(line.size() - 4), "\\r\\n");
  EXPECT_EQ(EncodeBase64(nullptr, buffer, "", 0, nullptr, 0, 1), 0u);
  EXPECT_EQ(EncodeBase64(nullptr, nullptr, "a", 1, nullptr, 0, 1), 0u);
}

TEST(Base64Writers, CacheWriterAppendsInLargePieces) {
  RAZAviZiredod session;
  const std::string bytes = Bytes(100000, 3);
  const uint32_t total = EncodeBase64ToCache(&session, bytes.data(), uint32_t(bytes.size()),
                                             "ActOnText", 0, 1);
  // (133333 + 76) / 76 gives 1755 lines. The total is then 33334 groups of 4 characters plus 1755
  // breaks of 2, or 136846, more than 16 bits can hold.
  const uint32_t lines = (100000 * 4 / 3 + 75 + 1) / 76;
  EXPECT_EQ(total, (100000 + 2) / 3 * 4 + 2 * lines);
  std::string text(total + 1, '\0');
  EXPECT_EQ(session.CopyFromCachedStuff(total + 1, "ActOnText", text.data()), total);
  text.resize(total);
  EXPECT_EQ(text.substr(76, 2), "\r\n");
  EXPECT_EQ(Decoded(text), bytes);
  EXPECT_EQ(EncodeBase64ToCache(&session, "f", 1, "Other", 1, 0), 4u);
}

TEST(Base64Writers, MIMEHeaderWords) {
  char out[160];
  EXPECT_STREQ(EncodeMIMEHeaderWord(nullptr, "caf\xC3\xA9", out, 0, 1, 0), "=?UTF-8?B?Y2Fmw6k=?=");
  EXPECT_STREQ(EncodeMIMEHeaderWord(nullptr, "", out, 0, 1, 0), "=?UTF-8?B?" "?=");
  EXPECT_STREQ(EncodeMIMEHeaderWord(nullptr, "a/b", out, 99, 1, 1), "a\\/b");
  EXPECT_STREQ(EncodeMIMEHeaderWord(nullptr, "plain", out, 0, 0, 0), "plain");
  EXPECT_EQ(EncodeMIMEHeaderWord(nullptr, "x", nullptr, 0, 1, 0), nullptr);
}

}  // namespace

// The pair table is constant data: a group encoder used before any writer
// has run (as on a fresh thread of a fresh process) already gives the text.
TEST(Base64PairTable, GroupsEncodeBeforeAnyWriterRan) {
  // The second group splits into the values 62, 62, 63, 63, which are ++//, and the third into 0,
  // 1, 2, 3, which are ABCD.
  const uint8_t bytes[] = {'M', 'a', 'n', 0xFB, 0xEF, 0xFF, 0x00, 0x10, 0x83};
  char out[13] = {};
  char* end = EncodeBase64Groups(bytes, 3, out);
  ASSERT_EQ(end - out, 12);
  EXPECT_STREQ(out, "TWFu++//ABCD");
}
