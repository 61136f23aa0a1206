// Wildcard text search: offsets and lengths of the first match under the
// search switches, whole characters of multibyte text, and a seeded fuzz of
// patterns and texts.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/charset.h"
#include "session/text_pattern.h"

namespace {

enum : unsigned { kWild = 1, kCase = 2, kAccent = 4, kWords = 8 };

struct Found {
  int32_t offset;
  uint32_t length;
};

Found Find(const std::string& text, const std::string& pattern, unsigned switches) {
  uint32_t length = 12345;
  const int32_t offset = FindTextPattern(text.data(), uint32_t(text.size()), pattern.data(),
                                         uint32_t(pattern.size()), (switches & kWild) != 0,
                                         (switches & kCase) != 0, (switches & kAccent) != 0,
                                         (switches & kWords) != 0, 0, &length, nullptr);
  return {offset, offset < 0 ? 0 : length};
}

struct Case {
  const char* text;
  const char* pattern;
  unsigned switches;
  int32_t offset;
  uint32_t length;
};

void CheckCases(const Case* cases, size_t count, bool lmbcs) {
  for (size_t i = 0; i < count; ++i) {
    const Case& k = cases[i];
    const std::string text = lmbcs ? plat::Utf8ToLmbcs(k.text) : k.text;
    const std::string pattern = lmbcs ? plat::Utf8ToLmbcs(k.pattern) : k.pattern;
    SCOPED_TRACE(std::string(k.text) + " / " + k.pattern + " / " + std::to_string(k.switches));
    const Found got = Find(text, pattern, k.switches);
    EXPECT_EQ(got.offset, k.offset);
    EXPECT_EQ(got.length, k.length);
  }
}

TEST(FindTextPattern, WildcardsCaseAndWholeWords) {
  const Case cases[] = {
      {"xxabcdd", "ab*d", kWild, 2, 4},     // '*' takes the fewest characters
      {"xxabcd", "ab*", kWild, 2, 4},       // a '*' at the end runs to the end
      {"ab", "ab*", kWild, 0, 2},           // and may take nothing
      {"a", "ab*", kWild, -1, 0},           // more than one character beyond the text
      {"abc", "a?c", kWild, 0, 3},
      {"aXc", "a?c", kWild, 0, 3},
      {"xabbc", "a?c", kWild, -1, 0},
      {"abc", "a?c", 0, -1, 0},             // without wildcards '?' is itself
      {"za?c", "a?c", 0, 1, 3},
      {"hello world", "*", kWild, 0, 11},   // '*' alone is the whole text
      {"xxabc", "ABC", 0, 2, 3},
      {"xxabc", "ABC", kCase, -1, 0},
      {"xxabc", "abc", kCase, 2, 3},
      {"aQRbcd", "a*BCD", kWild | kCase, 0, 6},  // after '*' case is always ignored
      {"aQRbcd", "A*bcd", kWild | kCase, -1, 0}, // before it, not
      {"a*b", "a*b", 0, 0, 3},              // without wildcards '*' is itself
      {"ab*cd abc*x", "b*c*x", kWild, 1, 10}, // a second '*' is an ordinary character
      {"cat", "cat", kWords, 0, 3},
      {"a cat sat", "cat", kWords, 2, 3},
      {"concat", "cat", kWords, -1, 0},
      {"cats", "cat", kWords, -1, 0},
      {"cat1", "cat", kWords, -1, 0},
      {"concat cat.", "cat", kWords, 7, 3}, // punctuation is a boundary
      {"concat", "cat", 0, 3, 3},
      {"ab", "abc", 0, -1, 0},              // text shorter than the pattern
      {"ab", "a?c", kWild, -1, 0},
      {"", "a", 0, -1, 0},
      {"abc", "", kWild, -1, 0},
  };
  CheckCases(cases, std::size(cases), false);
}

TEST(FindTextPattern, MultibyteTextMatchesWholeCharacters) {
  // Japanese characters take three bytes in the platform's set, accented
  // Latin letters one, the euro sign two.
  const std::string ja = plat::Utf8ToLmbcs("日");
  ASSERT_EQ(ja.size(), 3u);
  const std::string a_kana = plat::Utf8ToLmbcs("ア");
  ASSERT_EQ(a_kana.size(), 3u);
  ASSERT_EQ(a_kana.back(), 'A') << "the test needs a character whose last byte is 'A'";
  const Case cases[] = {
      {"日本語テキスト", "本", 0, 3, 3},
      {"日本語テキスト", "日?語", kWild, 0, 9},   // '?' takes one whole character
      {"日本語テキスト", "?", kWild, 0, 3},
      {"日本語テキスト", "本*キ", kWild, 3, 12},
      {"x日本", "x*?", kWild, 0, 4},              // '?' after '*' takes a whole character too
      {"x日本y", "x*?y", kWild, 0, 8},
      {"日本語", "日本語テキスト", 0, -1, 0},       // fewer characters than the pattern
      {"アA", "A", 0, 3, 1},                       // never inside a character
      {"アA", "a", 0, 3, 1},
      {"x€y", "€", 0, 1, 2},
      {"x€y", "x?y", kWild, 0, 4},
      {"Café crème", "CAFE", 0, 0, 4},            // accents ignored when asked
      {"Café crème", "cafe", kAccent, -1, 0},
      {"Café crème", "café", kAccent, 0, 4},
      {"日本 語", "語", kWords, 7, 3},
      {"日本語", "語", kWords, -1, 0},            // letters of any script join words
  };
  CheckCases(cases, std::size(cases), true);
}

TEST(FindTextPattern, AbsentMatchLengthAndCharacterSet) {
  const char text[] = "find me";
  EXPECT_EQ(FindTextPattern(text, 7, "me", 2, 0, 0, 0, 0, 0, nullptr, nullptr), 5);
  EXPECT_EQ(FindTextPattern(nullptr, 0, "me", 2, 0, 0, 0, 0, 0, nullptr, nullptr), -1);
  uint32_t length = 0;
  EXPECT_EQ(FindTextPattern(text, 7, "me", 2, 0, 0, 0, 0, 0, &length, plat::NlsProcessInfo()), 5);
  EXPECT_EQ(length, 2u);
}

// Seeded fuzz: random patterns of wildcards, letters and stray bytes over
// random texts never read outside either and give a match inside the text.
TEST(FindTextPattern, SeededFuzzStaysInsideTheText) {
  std::mt19937 random(32);
  const char alphabet[] = {'a', 'b', 'A', '*', '?', ' ', '1', '\x10', '\x93', '\x82', '\x03', '\x80', '\0', '\xff'};
  for (int round = 0; round < 4000; ++round) {
    std::string text(random() % 24, ' '), pattern(random() % 8, ' ');
    for (char& ch : text) ch = alphabet[random() % sizeof alphabet];
    for (char& ch : pattern) ch = alphabet[random() % sizeof alphabet];
    // Exact sizes, so that the sanitizers see any read past either.
    auto* t = new char[text.size()];
    auto* p = new char[pattern.size()];
    std::memcpy(t, text.data(), text.size());
    std::memcpy(p, pattern.data(), pattern.size());
    const unsigned switches = random() % 16;
    uint32_t length = 0;
    const int32_t offset = FindTextPattern(t, uint32_t(text.size()), p, uint32_t(pattern.size()),
                                           (switches & kWild) != 0, (switches & kCase) != 0,
                                           (switches & kAccent) != 0, (switches & kWords) != 0, 0, &length,
                                           nullptr);
    if (offset >= 0) {
      EXPECT_LE(uint64_t(offset) + length, text.size()) << round;
      EXPECT_GT(length, 0u) << round;
    }
    delete[] t;
    delete[] p;
  }
}

}  // namespace
