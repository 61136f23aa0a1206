#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "session/escape.h"

namespace {

std::string Short(const std::string& in, int* whole = nullptr) {
  char buffer[kShortEscapeLimit + 1 + 400] = {};
  std::memcpy(buffer, in.c_str(), in.size() + 1);
  int result = EscapeJSONStringShort(buffer);
  if (whole) *whole = result;
  return buffer;
}

std::string InPlace(const std::string& in, uint16_t size, int* whole = nullptr) {
  std::string buffer(std::max<size_t>(size, in.size() + 1), '\0');
  std::memcpy(buffer.data(), in.c_str(), in.size() + 1);
  buffer.push_back('#');  // guard right behind the buffer
  const size_t guard = buffer.size() - 1;
  int result = EscapeJSONStringInPlace(buffer.data(), size);
  EXPECT_EQ(buffer[guard], '#');
  if (whole) *whole = result;
  return buffer.c_str();
}

std::string ToFile(const std::string& in) {
  FILE* file = std::tmpfile();
  WriteJSONStringToFile(in.c_str(), file);
  std::rewind(file);
  std::string out;
  char chunk[256];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) out.append(chunk, n);
  std::fclose(file);
  return out;
}

TEST(JsonEscape, EveryEscaperWritesTheSameEscapes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\nb", "a\\nb"},
      {"r\rs", "r\\rs"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"a/b\\c", "a\\/b\\\\c"},
      {"tab\there", "tab\\there"},
      {"\x01\x1f", "\\u0001\\u001f"},
      {"\b\f", "\\b\\f"},
      {"caf\xE9 \x7f", "caf\xE9 \x7f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Short(c.in), c.out) << c.in;
    EXPECT_EQ(InPlace(c.in, 200), c.out) << c.in;
    EXPECT_EQ(ToFile(c.in), c.out) << c.in;
    EXPECT_EQ(JSONEscaped(c.in), c.out) << c.in;
  }
}

TEST(JsonEscape, ShortEscapeStopsAt159CharactersAndSaysSo) {
  int whole = -1;
  EXPECT_EQ(Short(std::string(200, 'x'), &whole), std::string(159, 'x'));
  EXPECT_EQ(whole, 0);
  EXPECT_EQ(Short(std::string(158, 'x') + "\"", &whole), std::string(158, 'x'));
  EXPECT_EQ(whole, 0);
  EXPECT_EQ(Short(std::string(157, 'x') + "\"", &whole), std::string(157, 'x') + "\\\"");
  EXPECT_EQ(whole, 1);
  EXPECT_EQ(Short(std::string(159, 'x'), &whole), std::string(159, 'x'));
  EXPECT_EQ(whole, 1);
  EXPECT_EQ(EscapeJSONStringShort(nullptr), 1);
}

TEST(JsonEscape, InPlaceEscapeFitsTheBufferWithoutCuttingAnEscape) {
  int whole = -1;
  EXPECT_EQ(InPlace(std::string(9, '"'), 10, &whole), "\\\"\\\"\\\"\\\"");
  EXPECT_EQ(whole, 0);
  EXPECT_EQ(InPlace("abcdefghi", 10, &whole), "abcdefghi");  // exactly fills the buffer
  EXPECT_EQ(whole, 1);
  EXPECT_EQ(InPlace("ab\x01", 7, &whole), "ab");  // a six-character escape does not fit
  EXPECT_EQ(whole, 0);
  EXPECT_EQ(InPlace("abc", 2), "");
  char untouched[] = "a\"b";
  EXPECT_EQ(EscapeJSONStringInPlace(untouched, 0), 1);
  EXPECT_STREQ(untouched, "a\"b");
}

TEST(JsonEscape, FileWriterWritesLongTextsWhole) {
  std::string text;
  for (int i = 0; i < 1200; ++i) text += (i % 97 == 0) ? '"' : static_cast<char>('a' + i % 26);
  std::string expected;
  for (char c : text) expected += (c == '"') ? std::string("\\\"") : std::string(1, c);
  EXPECT_EQ(ToFile(text), expected);
  EXPECT_EQ(ToFile(std::string(1200, 'p')), std::string(1200, 'p'));
  EXPECT_EQ(ToFile(""), "");
  WriteJSONStringToFile("x", nullptr);  // nothing happens
}

// Past what a 16-bit buffer could hold escaped: nothing is cut.
TEST(JsonEscape, TextEscaperKeepsLongTextsWholeAndEndsAtAZeroByte) {
  const std::string quotes(20000, '"');
  std::string expected;
  for (size_t i = 0; i < quotes.size(); ++i) expected += "\\\"";
  EXPECT_EQ(JSONEscaped(quotes), expected);
  EXPECT_EQ(JSONEscaped(std::string("ab\0cd", 5)), "ab");
  EXPECT_EQ(JSONEscaped(""), "");
}

TEST(HtmlEscape, MarkupCharactersBecomeEntitiesWithinTheBuffer) {
  struct Case {
    const char* in;
    uint16_t size;
    const char* out;
  } cases[] = {
      {"a < b & c", 64, "a &lt; b &amp; c"},
      {"<\"it's\">", 64, "&lt;&quot;it&#39;s&quot;&gt;"},
      {"plain", 6, "plain"},
      {"abcd<e", 8, "abcd"},     // "&lt;" would not leave room for the terminator
      {"ab<cd", 8, "ab&lt;c"},
      {"ab<cd", 9, "ab&lt;cd"},
      {"", 10, ""},
  };
  for (const auto& c : cases) {
    std::string buffer(c.size, '\0');
    std::memcpy(buffer.data(), c.in, std::strlen(c.in) + 1);
    buffer.push_back('#');
    EXPECT_EQ(EscapeHTMLInPlace(buffer.data(), c.size), buffer.data());
    EXPECT_STREQ(buffer.c_str(), c.out) << c.in;
    EXPECT_EQ(buffer.back(), '#');
  }
  EXPECT_EQ(EscapeHTMLInPlace(nullptr, 10), nullptr);
}

TEST(EscapeFuzz, RandomBytesStayWithinTheirBuffers) {
  std::mt19937 random(99);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    size_t length = 1 + random() % 300;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>(1 + random() % 255);
    uint16_t size = static_cast<uint16_t>(1 + random() % 400);
    InPlace(text, size);
    Short(text.substr(0, 159));
    std::string html(std::max<size_t>(size, text.size() + 1), '\0');
    std::memcpy(html.data(), text.c_str(), text.size() + 1);
    EscapeHTMLInPlace(html.data(), size);
    EXPECT_LT(std::strlen(html.c_str()), std::max<size_t>(size, 1));
  }
}

}  // namespace
