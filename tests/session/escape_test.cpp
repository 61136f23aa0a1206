/*
 * Checks the JSON and HTML escapers for the text they produce, for where they cut, and for staying
 * within their buffers. The helpers Short, InPlace and ToFile give three JSON escapers one shape,
 * text in and text out, so that one table can be run through all of them beside JSONEscaped.
 * Tables written in UTF-8 are converted to Notes text before the call and back before the
 * comparison. Buffers of a stated size carry a '#' behind them, which must survive the call.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "platform/charset.h"
#include "session/escape.h"

namespace {

// The escaper gets no size, only the pointer, so the buffer has to hold the whole input as well as
// the result. The 400 spare bytes make room for inputs over the limit, such as the 200 characters
// used below.
std::string Short(const std::string& in, int* whole = nullptr) {
  char buffer[kShortEscapeLimit + 1 + 400] = {};
  std::memcpy(buffer, in.c_str(), in.size() + 1);
  int result = EscapeJSONStringShort(buffer);
  if (whole) *whole = result;
  return buffer;
}

std::string InPlace(const std::string& in, uint16_t size, int* whole = nullptr) {
  // The buffer holds the whole input even when size is smaller, since the escaper must be able to
  // meet a text longer than the size it is told.
  std::string buffer(std::max<size_t>(size, in.size() + 1), '\0');
  std::memcpy(buffer.data(), in.c_str(), in.size() + 1);
  buffer.push_back('#');  // guard right behind the buffer
  const size_t guard = buffer.size() - 1;
  int result = EscapeJSONStringInPlace(buffer.data(), size);
  EXPECT_EQ(buffer[guard], '#');
  if (whole) *whole = result;
  return buffer.c_str();
}

// The rewind is needed between writing and reading: the stream has one position, which stands at
// the end after the write.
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

// The inputs are Notes text, converted from UTF-8; the outputs are read
// back as UTF-8.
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
      {"\x01\x1f\x19", "\\u0001\\u001f\\u0019"},
      {"\b\f", "\\b\\f"},
      {"caf\xC3\xA9 \x7f", "caf\xC3\xA9 \x7f"},
  };
  for (const auto& c : cases) {
    const std::string in = plat::Utf8ToLmbcs(c.in);
    EXPECT_EQ(plat::LmbcsToUtf8(Short(in)), c.out) << c.in;
    EXPECT_EQ(plat::LmbcsToUtf8(InPlace(in, 200)), c.out) << c.in;
    EXPECT_EQ(plat::LmbcsToUtf8(ToFile(in)), c.out) << c.in;
    EXPECT_EQ(plat::LmbcsToUtf8(JSONEscaped(in)), c.out) << c.in;
    // In the kUtf8 set the text goes in and comes out as UTF-8, so this call takes the table's
    // input unconverted.
    EXPECT_EQ(JSONEscaped(c.in, EscapeSet::kUtf8), c.out) << c.in;
  }
}

// Characters of other scripts pass whole: in the Notes set their bytes may
// be group bytes below 32 or trail bytes equal to a quote, a slash, a
// backslash or a markup character, none of which is escaped inside a
// character.
TEST(JsonEscape, MultibyteCharactersPassWhole) {
  const char* texts[] = {
      "a\xCE\xA9" "b\xE4\xB8\xAD" "c",  // a, Greek, b, Han, c
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",  // Cyrillic
      "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",          // Arabic
      "\xF0\x9F\x98\x80 \xEF\xBD\xB1",                 // an emoji, a half-width katakana
      "\xE2\x89\x9C\xE2\xBC\xA2\xE0\xA8\xA2\xE2\x84\xBC",  // trail bytes '"' '\\' '/' '\n' '<'
  };
  for (const char* utf8 : texts) {
    const std::string in = plat::Utf8ToLmbcs(utf8);
    EXPECT_EQ(plat::LmbcsToUtf8(JSONEscaped(in)), utf8);
    EXPECT_EQ(plat::LmbcsToUtf8(InPlace(in, 400)), utf8);
    EXPECT_EQ(plat::LmbcsToUtf8(ToFile(in)), utf8);
    // Longer texts would be cut by the short escaper and could not compare equal.
    if (in.size() <= kShortEscapeLimit) {
      EXPECT_EQ(plat::LmbcsToUtf8(Short(in)), utf8);
    }
    std::string html(400, '\0');
    std::memcpy(html.data(), in.c_str(), in.size() + 1);
    EXPECT_EQ(plat::LmbcsToUtf8(EscapeHTMLInPlace(html.data(), 400)), utf8);
  }
  // Around them the escapes stand as before.
  EXPECT_EQ(plat::LmbcsToUtf8(JSONEscaped(plat::Utf8ToLmbcs("\"\xCE\xA9\n\xE2\x89\x9C/"))),
            "\\\"\xCE\xA9\\n\xE2\x89\x9C\\/");
}

// The limit counts escaped characters. 158 letters and a quote would make 160, so the quote is
// dropped whole and 0 returned; with 157 letters the result is exactly 159 and the return is 1. A
// null pointer also counts as whole.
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

// The size includes the terminator. Of nine quotes in 10 bytes four fit, as 8 characters; a fifth
// escape would need 10 and the terminator an eleventh byte. With size 0 the text is left as it is
// and 1 is returned.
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
  // Every 97th character is a quote, 13 in all, so the escapes fall at varying places and the
  // output is 1213 characters long.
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
  // The explicit length puts the zero byte inside the string; without it the literal would already
  // end at "ab" before the call.
  EXPECT_EQ(JSONEscaped(std::string("ab\0cd", 5)), "ab");
  EXPECT_EQ(JSONEscaped(""), "");
}

// Entities go in whole or not at all. "ab<cd" becomes "ab&lt;cd", 8 characters, so size 9 holds
// it, while size 8 loses the d to the terminator. In "abcd<e" the entity does not fit, and the e
// behind it is not written either.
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
  // The fixed seed gives the same texts and sizes on each run, so a failure can be repeated.
  std::mt19937 random(99);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    size_t length = 1 + random() % 300;
    // Bytes run from 1 to 255: a zero would end the text early.
    for (size_t i = 0; i < length; ++i) text += static_cast<char>(1 + random() % 255);
    uint16_t size = static_cast<uint16_t>(1 + random() % 400);
    InPlace(text, size);
    Short(text.substr(0, 159));
    std::string html(std::max<size_t>(size, text.size() + 1), '\0');
    std::memcpy(html.data(), text.c_str(), text.size() + 1);
    EscapeHTMLInPlace(html.data(), size);
    // The result must end within size even where the input was longer; at size 1 only the empty
    // text passes.
    EXPECT_LT(std::strlen(html.c_str()), std::max<size_t>(size, 1));
  }
}

}  // namespace
