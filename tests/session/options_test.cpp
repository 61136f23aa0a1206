/*
 * Checks the readers for option strings such as "A=1 B='x y'" and the ASCII case-folding searches
 * that go with them. A single lookup scans the string for one key, while SplitOptions notes where
 * every key stands and the pair functions then read values from those places. The noted names
 * point into the option string, so it must stay alive and unchanged while they are used.
 * RemoveOption is the one that edits the string in place. Most tests are tables of input and
 * expected answer, backed by random and exhaustive runs that check bounds and compare with a plain
 * search.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "session/options.h"

namespace {

// The key is given with its "=". The value is compared only when the key is found; otherwise the
// output buffer must still hold what it held before.
struct ValueCase {
  const char* options;
  const char* key;
  int found;
  const char* value;
};

TEST(OptionValue, KeysAndValuesFollowTheGrammar) {
  // A quoted value ends at the next quote of the same kind, so in the "~" row the other quotes and
  // the bar are plain text. An unclosed quote runs to the end of the string. An empty key is never
  // found.
  const ValueCase cases[] = {
      {"ImageHandling='DISK'", "ImageHandling=", 1, "DISK"},
      {"imagehandling=disk next=1", "ImageHandling=", 1, "disk"},
      {"a=1 b=2", "b=", 1, "2"},
      // The tail of a longer key does not count; after _ , or blank it does.
      {"XSize=5", "Size=", 0, ""},
      {"X2Size=5", "Size=", 0, ""},
      {"X_Size=5", "Size=", 1, "5"},
      {"a=1,Size=5", "Size=", 1, "5"},
      // A key right after another value's opening quote is skipped; a later
      // occurrence, or one after a blank inside the quotes, is found.
      {"Alt='Size=3' Size=4", "Size=", 1, "4"},
      {"Alt='x Size=3 y' Size=4", "Size=", 1, "3"},
      // Quote characters enclose blanks and the other quotes.
      {"T=~it's \"so\" | ok~ U=1", "T=", 1, "it's \"so\" | ok"},
      {"T=|a 'b' c| U=1", "T=", 1, "a 'b' c"},
      {"T=\"a b\"", "T=", 1, "a b"},
      {"T='unclosed value", "T=", 1, "unclosed value"},
      // Empty values: a blank right after the key, or the end of the string.
      {"T= U=1", "T=", 1, ""},
      {"U=1 T=", "T=", 1, ""},
      // Tabs and line ends do not end a bare value.
      {"T=a\tb\nc d", "T=", 1, "a\tb\nc"},
      // Bytes above 127 are neither letters nor digits.
      {"\xE9Size=7", "Size=", 1, "7"},
      {"", "T=", 0, ""},
      {"T=1", "", 0, ""},
  };
  for (const ValueCase& c : cases) {
    char out[kOptionValueMax + 1] = "untouched";
    int found = GetOptionValue(c.options, c.key, out);
    EXPECT_EQ(found, c.found) << c.options;
    EXPECT_STREQ(out, c.found ? c.value : "untouched") << c.options;
  }
  char out[8] = "x";
  EXPECT_EQ(GetOptionValue(nullptr, "T=", out), 0);
  EXPECT_EQ(GetOptionValue("T=1", nullptr, out), 0);
}

TEST(OptionValue, LongValuesAreCutToTheMaximum) {
  // The two prefixes take the bare and the quoted path through the reader, and both must cut at
  // the same place.
  for (const char* prefix : {"T=", "T='"}) {
    std::string options = std::string(prefix) + std::string(5000, 'v');
    // The buffer has one byte more than a full value and its terminator need; that last "#" is the
    // guard checked below.
    std::string out(kOptionValueMax + 2, '#');
    ASSERT_EQ(GetOptionValue(options.c_str(), "T=", out.data()), 1);
    EXPECT_EQ(std::strlen(out.c_str()), 4095u) << prefix;
    EXPECT_EQ(out[kOptionValueMax + 1], '#');  // nothing written past the terminator
  }
  char small[4];
  // The limit counts the value without its terminator, so a limit of 3 needs a buffer of 4 bytes.
  EXPECT_EQ(GetOptionValueN("T='abcdef'", "T=", small, 3), 1);
  EXPECT_STREQ(small, "abc");
  // A cut never splits a character of the platform's set.
  EXPECT_EQ(GetOptionValueN("T='a\x01\xC4\x01\xC4'", "T=", small, 2), 1);
  // "a" takes one byte and the next character two. With a limit of 2 only "a" fits, and the spare
  // byte is left unused; with 3 the whole character goes in.
  EXPECT_STREQ(small, "a");
  EXPECT_EQ(GetOptionValueN("T='a\x01\xC4\x01\xC4'", "T=", small, 3), 1);
  EXPECT_STREQ(small, "a\x01\xC4");
}

TEST(OptionValue, YesNoAndFlags) {
  char scratch[16];
  // Only the complete words yes and no count, in any case and with or without quotes. Anything
  // else, such as "maybe", "Yesterday" or an empty value, gives the default.
  struct Case {
    const char* options;
    int default_value;
    int result;
  } cases[] = {
      {"S=no", 1, 0},     {"S=NO", 1, 0},  {"S=maybe", 1, 1}, {"S=Yes", 1, 1},
      {"S=YES", 0, 1},    {"S=no", 0, 0},  {"S=Yesterday", 0, 0}, {"S=", 1, 1},
      {"Other=No", 1, 1}, {"S='No'", 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetOptionYesNo(c.options, "S=", scratch, c.default_value), c.result) << c.options;
  }
  // Yes adds the bit to the given flags, 0x01 | 0x10 = 0x11, and no takes it away again. Every
  // other value, or a missing key, returns the flags as they came in.
  EXPECT_EQ(GetOptionFlag("F=Yes", "F=", scratch, 0x10, 0x01), 0x11u);
  EXPECT_EQ(GetOptionFlag("F=no", "F=", scratch, 0x10, 0x11), 0x01u);
  EXPECT_EQ(GetOptionFlag("F=other", "F=", scratch, 0x10, 0x11), 0x11u);
  EXPECT_EQ(GetOptionFlag("F=", "F=", scratch, 0x10, 0x11), 0x11u);
  EXPECT_EQ(GetOptionFlag("G=Yes", "F=", scratch, 0x10, 0x01), 0x01u);
}

TEST(OptionValue, NumbersAreClampedToTheirRange) {
  char scratch[32];
  // The range is 0 to 100 and the default 7. The default serves only a missing key or an empty
  // value: "abc" reads as 0, and "12px" as the digits in front. A number too large for 32 bits
  // ends at the maximum and does not wrap.
  struct Case {
    const char* options;
    uint32_t result;
  } cases[] = {
      {"N=50", 50},       {"N=100", 100},   {"N=250", 100},  {"N=0", 0},
      {"N=abc", 0},       {"N=12px", 12},   {"N=-5", 100},   {"N=-0", 0},
      {"N=99999999999999999999", 100},      {"N=", 7},       {"M=3", 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetOptionNumber(c.options, "N=", scratch, 0, 100, 7), c.result) << c.options;
  }
  EXPECT_EQ(GetOptionNumber("N=3", "N=", scratch, 10, 100, 7), 10u);
  // Negative numbers compare as unsigned: -1 asks for as many as allowed.
  EXPECT_EQ(GetOptionNumber("N=-5", "N=", scratch, 10, 100, 7), 100u);
  EXPECT_EQ(GetOptionNumber("N=-1", "N=", scratch, 0, 4294967295u, 7), 4294967295u);
  // Taken modulo 2^32, -4294967290 becomes 6, which lies inside the range and is returned as it
  // is.
  EXPECT_EQ(GetOptionNumber("N=-4294967290", "N=", scratch, 0, 100, 7), 6u);
  EXPECT_EQ(GetOptionNumber("N=4294967295", "N=", scratch, 0, 4294967295u, 7), 4294967295u);

  EXPECT_EQ(GetOptionShort("N=300", "N=", scratch, 1, 1000, 5), 300);
  // 70000 is clamped while it is still a wide number. Narrowed to 16 bits first, it would become
  // 4464 and pass as valid.
  EXPECT_EQ(GetOptionShort("N=70000", "N=", scratch, 1, 65535, 5), 65535);
  EXPECT_EQ(GetOptionShort("N=70000", "N=", scratch, 1, 1000, 5), 1000);
  EXPECT_EQ(GetOptionShort("N=-1", "N=", scratch, 1, 1000, 5), 1000);
  // Negative numbers are taken modulo 2^16 here: -65530 becomes 6, and -1 becomes 65535, which is
  // then clamped to 1000.
  EXPECT_EQ(GetOptionShort("N=-65530", "N=", scratch, 1, 1000, 5), 6);
  EXPECT_EQ(GetOptionShort("N=", "N=", scratch, 1, 1000, 5), 5);
}

TEST(OptionRemove, KeysAndValuesLeaveTheString) {
  // A bare value is cut out and the rest moves up, but a closed quoted value is overwritten with
  // blanks: B='x y' leaves seven. For an unclosed or empty value only the two key characters are
  // blanked. Blanks and line ends at the end of the result are dropped. Unlike in GetOptionValue,
  // a key right after an opening quote counts.
  struct Case {
    const char* before;
    const char* key;
    int found;
    const char* after;
  } cases[] = {
      {"A=1 B=2 C=3", "B=", 1, "A=1 C=3"},
      {"A=1 B=2", "B=", 1, "A=1"},
      {"A=1 B='x y' C=3", "B=", 1, "A=1 " "       " " C=3"},
      {"A=1 B='unclosed", "B=", 1, "A=1   'unclosed"},
      {"A=1 B= C=3", "B=", 1, "A=1    C=3"},
      {"A=1 B=", "B=", 1, "A=1"},
      {"A=1 B=2\n\n", "A=", 1, "B=2"},
      {"XB=1", "B=", 0, "XB=1"},
      {"Q='B=2'", "B=", 1, "Q='"},
      {"A=1", "B=", 0, "A=1"},
  };
  for (const auto& c : cases) {
    std::string text = c.before;
    EXPECT_EQ(RemoveOption(text.data(), c.key), c.found) << c.before;
    EXPECT_STREQ(text.c_str(), c.after) << c.before;
  }
}

TEST(OptionPairs, SplitOnceAndLookUp) {
  // "lone" has no "=" and is passed over, and the "Size=" inside Gamma's quotes belongs to that
  // value. The tab before Delta is enough to start a new key, which leaves five names.
  const char* options = "Alpha=1 Beta='two words' lone Gamma=\"Size=9\" Size=3\tDelta=";
  const char* names[10];
  uint16_t lengths[10];
  uint16_t count = SplitOptions(options, names, lengths, 10);
  ASSERT_EQ(count, 5);
  const char* expected[] = {"Alpha=", "Beta=", "Gamma=", "Size=", "Delta="};
  for (int i = 0; i < 5; ++i) {
    // The recorded length includes the "=", so the value starts right at name plus length.
    EXPECT_EQ(std::string(names[i], lengths[i]), expected[i]);
  }
  char out[kOptionValueMax + 1];
  EXPECT_EQ(GetPairValue(names, lengths, count, "beta=", out), 1);
  EXPECT_STREQ(out, "two words");
  EXPECT_EQ(GetPairValue(names, lengths, count, "Size=", out), 1);
  EXPECT_STREQ(out, "3\tDelta=");  // a bare value runs to the next blank
  EXPECT_EQ(GetPairValue(names, lengths, count, "Delta=", out), 1);
  EXPECT_STREQ(out, "");
  // Names must agree over their full length, so "Alph=" does not match "Alpha=" even though it
  // begins the same way.
  EXPECT_EQ(GetPairValue(names, lengths, count, "Alph=", out), 0);
  EXPECT_EQ(HasPairName(names, lengths, count, "GAMMA="), 1);
  EXPECT_EQ(HasPairName(names, lengths, count, "lone="), 0);
  EXPECT_EQ(HasPairName(names, lengths, count, ""), 0);

  // A full array ends the split without an error, and the keys beyond it are simply absent. In the
  // next line the unclosed quote takes in "C=3", so two names are left there as well.
  EXPECT_EQ(SplitOptions(options, names, lengths, 2), 2);
  EXPECT_EQ(SplitOptions("A=1 B='unclosed C=3", names, lengths, 10), 2);
  EXPECT_EQ(SplitOptions("A=1 B=2", names, lengths, 0), 0);
  EXPECT_EQ(SplitOptions("", names, lengths, 10), 0);
  EXPECT_EQ(SplitOptions("A=1 lone B=2", names, lengths, 10), 2);
}

TEST(OptionPairs, SwitchesAndFlagWords) {
  const char* options = "On=yes Off=NO Mode=Inline Blank= Other=maybe";
  const char* names[10];
  uint16_t lengths[10];
  uint16_t count = SplitOptions(options, names, lengths, 10);
  char scratch[64];
  EXPECT_EQ(GetPairYesNo(names, lengths, count, "On=", scratch, 0), 1);
  EXPECT_EQ(GetPairYesNo(names, lengths, count, "Off=", scratch, 1), 0);
  EXPECT_EQ(GetPairYesNo(names, lengths, count, "Missing=", scratch, 1), 1);
  EXPECT_EQ(GetPairFlag(names, lengths, count, "On=", scratch, 4, 1), 5u);
  EXPECT_EQ(GetPairFlag(names, lengths, count, "Off=", scratch, 4, 5), 1u);

  // The flags start at 0x13, so 0x03 means that bit 0x10 was cleared. With neither word given, the
  // key's mere presence clears it, even with an empty value. With a clear word, the value has to
  // equal that word in any case: "NO" matches "No", "maybe" does not. A missing key clears
  // nothing.
  struct Case {
    const char* key;
    const char* set_word;
    const char* clear_word;
    uint32_t result;
  } cases[] = {
      {"Mode=", "Inline", nullptr, 0x13},  {"Mode=", nullptr, nullptr, 0x03},
      {"Mode=", nullptr, "Inline", 0x03},  {"Other=", nullptr, "No", 0x13},
      {"On=", nullptr, "No", 0x13},        {"Off=", nullptr, "No", 0x03},
      {"Blank=", nullptr, nullptr, 0x03},  {"Blank=", nullptr, "No", 0x13},
      {"Missing=", nullptr, nullptr, 0x13},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetPairFlagWords(names, lengths, count, c.key, scratch, 0x10, 0x13, c.set_word,
                               c.clear_word),
              c.result)
        << c.key << (c.set_word ? c.set_word : "-") << (c.clear_word ? c.clear_word : "-");
  }
}

TEST(TextSearch, FindNoCaseAndWholeWords) {
  const char* text = "Say hello, HELLO_world and Hello";
  EXPECT_EQ(FindNoCase(text, "HELLO"), text + 4);
  EXPECT_EQ(FindNoCase(text, "xyz"), nullptr);
  EXPECT_EQ(FindNoCase("ab", "abc"), nullptr);
  EXPECT_EQ(FindNoCase("", "a"), nullptr);
  EXPECT_EQ(FindNoCase("a", ""), nullptr);
  EXPECT_EQ(FindNoCase(nullptr, "a"), nullptr);

  // An underscore belongs to a word, so "_cat" is passed over and the next "cat" at 5 is the
  // answer. A dot or a comma does not, so "x.cat," matches at 2.
  struct Case {
    const char* text;
    const char* word;
    int offset;  // -1: not found
  } cases[] = {
      {"cat catalog cat", "cat", 0},       {"concat cat", "cat", 7},
      {"concatenate xcat", "cat", -1},     {"a cats", "cat", -1},
      {"_cat cat", "cat", 5},              {"catalog", "cat", 0},
      {"x.cat,", "cat", 2},                {"", "cat", -1},
  };
  for (const auto& c : cases) {
    const char* found = FindWholeWord(c.text, c.word);
    EXPECT_EQ(found ? static_cast<int>(found - c.text) : -1, c.offset) << c.text;
  }
}

TEST(TextSearch, BoundedComparisonsFoldOnlyAsciiLetters) {
  EXPECT_TRUE(EqualsNoCase("Table", 5, "TABLE", 5));
  EXPECT_FALSE(EqualsNoCase("Table", 5, "TABL", 4));
  EXPECT_FALSE(EqualNoCase("\xC4", "\xE4", 1)) << "bytes above ASCII are not folded";
  EXPECT_TRUE(EndsWithNoCase("photo.JPEG", 10, ".jpeg"));
  EXPECT_FALSE(EndsWithNoCase("photo.JPEG", 9, ".jpeg")) << "only `length` bytes are the text";
  EXPECT_FALSE(EndsWithNoCase("x", 1, nullptr));
  EXPECT_TRUE(StartsWithNoCase("rgba(1)", nullptr, "RGB"));
  EXPECT_FALSE(StartsWithNoCase("rg", nullptr, "RGB"));
  EXPECT_FALSE(StartsWithNoCase("rgb", "rgb" + 2, "RGB"));
  const char text[] = "abcABC";
  EXPECT_EQ(FindNoCaseIn(text, 6, "ca", 2), text + 2);
  // The pair starts on the third byte but ends on the fourth, outside the three bytes given, so it
  // must not be found.
  EXPECT_EQ(FindNoCaseIn(text, 3, "ca", 2), nullptr);
  // Only the sign is promised. Without folding, "a" would sort after "B" and the result would be
  // positive.
  EXPECT_LT(CompareAsciiNoCase("apple", "Banana"), 0);
  EXPECT_EQ(CompareAsciiNoCase("Apple", "aPPLE"), 0);
  EXPECT_TRUE(IsAsciiDigit('7'));
  EXPECT_FALSE(IsAsciiDigit('a'));
  EXPECT_TRUE(IsAsciiHexDigit('f'));
  EXPECT_FALSE(IsAsciiHexDigit('g'));
}

// The search looks at n bytes whatever they hold and answers the earliest
// place, whichever case its first letter is in there.
TEST(TextSearch, FindNoCaseInAnswersTheEarliestPlaceOfEitherCase) {
  // Strings with explicit sizes are needed because some rows hold zero bytes. In "aAaAb" three
  // places start with the right letter but go on with another "a", so the answer is 3. An empty
  // value is found at the start here, whereas FindNoCase answers null for it.
  struct Case {
    std::string text;
    std::string value;
    int offset;  // -1: not found
  } cases[] = {
      {"xxAbxab", "ab", 2},            {"xxabxAB", "AB", 2},
      {"aAaAb", "ab", 3},              {"AaAaB", "aB", 3},
      {"a-b-c-", "-c", 3},             {"zzzab", "ab", 3},
      {"zzzza", "ab", -1},             {"aaaaa", "aaaaa", 0},
      {std::string("a\0b\0AB", 6), "ab", 4},  {std::string("x\0y", 3), std::string("\0y", 2), 1},
      {"caf\xC3\xA9", "F\xC3\xA9", 2},  {"CAF\xC3\x89", "f\xC3\xA9", -1},
      {"abc", "", 0},
  };
  for (const auto& c : cases) {
    const char* found = FindNoCaseIn(c.text.data(), c.text.size(), c.value.data(), c.value.size());
    EXPECT_EQ(found ? static_cast<int>(found - c.text.data()) : -1, c.offset) << c.text << " / " << c.value;
  }
  // Every text of up to six bytes over a small alphabet, against each place
  // compared in turn.
  const char alphabet[] = {'a', 'A', 'b', 'B', '\0'};
  for (const std::string& value : {std::string("ab"), std::string("Ba"), std::string("a"), std::string("\xC4"), std::string("b\0", 2)}) {
    for (int length = 0; length <= 6; ++length) {
      int count = 1;
      // There are five to the power of `length` texts, 15,625 for six bytes. Each code number,
      // read as digits in base five, picks the letters of one text.
      for (int i = 0; i < length; ++i) count *= 5;
      for (int code = 0; code < count; ++code) {
        std::string text;
        for (int i = 0, rest = code; i < length; ++i, rest /= 5) text += alphabet[rest % 5];
        int expected = -1;
        // The plain search that serves as the reference: it compares at each place in order and
        // keeps the first hit. The bound keeps the value inside the text, so a text shorter than
        // the value gives -1.
        for (size_t at = 0; expected < 0 && at + value.size() <= text.size(); ++at)
          if (EqualNoCase(text.data() + at, value.data(), value.size())) expected = int(at);
        const char* found = FindNoCaseIn(text.data(), text.size(), value.data(), value.size());
        ASSERT_EQ(found ? static_cast<int>(found - text.data()) : -1, expected) << code << " " << value;
      }
    }
  }
}

// The bounded compare stops at `length` bytes or at a terminator, whichever
// comes first: names shorter than the bound compare as whole names.
TEST(TextSearch, CompareUpToStopsAtTheBoundOrTheTerminator) {
  struct Case {
    const char* a;
    const char* b;
    size_t length;
    int sign;
  } cases[] = {
      {"Arial", "ARIAL", 31, 0},   {"Arial", "Arial Black", 31, -1}, {"Arial Black", "arial", 5, 0},
      {"Helv", "Times", 0, 0},     {"abc", "abd", 2, 0},             {"abd", "ABC", 3, 1},
      {"", "", 8, 0},              {"\xC4", "\xE4", 1, -1},
  };
  for (const auto& c : cases) {
    const int result = CompareAsciiNoCaseUpTo(c.a, c.b, c.length);
    // The comparison promises a sign, not a particular number, so the result is reduced to -1, 0
    // or 1 first.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b << " up to " << c.length;
  }
  EXPECT_EQ(AsciiUpper('q'), 'Q');
  EXPECT_EQ(AsciiUpper('['), '[');
  EXPECT_TRUE(StartsNoCase("Percent 50", "percent"));
  EXPECT_FALSE(StartsNoCase("Per", "percent"));
  EXPECT_FALSE(StartsNoCase(nullptr, "x"));
  EXPECT_FALSE(StartsNoCase("x", nullptr));
}

TEST(TextSearch, CommaListsAndHexText) {
  // Entries must match exactly: case counts, and the blank in "a, bb" is part of the entry. An
  // empty word matches the empty entry between two commas.
  struct Case {
    const char* list;
    const char* word;
    int result;
  } cases[] = {
      {"a,bb,c", "bb", 1}, {"a,bb,c", "a", 1},  {"a,bb,c", "c", 1},   {"a, bb,c", "bb", 0},
      {"a,BB,c", "bb", 0}, {"a,bbb,c", "bb", 0}, {"bb", "bb", 1},     {"b", "bb", 0},
      {"a,,c", "", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsInCommaList(c.list, static_cast<uint16_t>(std::strlen(c.list)), c.word,
                            static_cast<uint16_t>(std::strlen(c.word))),
              c.result)
        << c.list << " / " << c.word;
  }
  EXPECT_EQ(IsInCommaList(nullptr, 0, "a", 1), 0);
  EXPECT_EQ(IsInCommaList("a,b", 1, "b", 1), 0);  // only the given length is the list

  // A length of 0 means up to the terminator, so an empty text passes as having no wrong digit.
  // With a length of 2, the "g" in third place is never looked at.
  EXPECT_EQ(IsHexText("", 0), 1);
  EXPECT_EQ(IsHexText("09afAF", 0), 1);
  EXPECT_EQ(IsHexText("12g4", 0), 0);
  EXPECT_EQ(IsHexText("12g4", 2), 1);
  EXPECT_EQ(IsHexText(nullptr, 0), 0);
}

// A text read up to its terminator is read whole however long it is: the
// digits past 65,535 are checked too, and the check ends.
TEST(TextSearch, HexTextPastSixteenBitsIsReadToItsEnd) {
  // 70,000 digits are more than a 16-bit counter can hold; such a counter would wrap around and
  // never reach the terminator. The wrong digit set at 69,000 also lies beyond 65,535, the stated
  // length used in the last check.
  std::string digits(70000, 'a');
  EXPECT_EQ(IsHexText(digits.c_str(), 0), 1);
  digits[69000] = 'g';
  EXPECT_EQ(IsHexText(digits.c_str(), 0), 0);
  EXPECT_EQ(IsHexText(digits.c_str(), 0xFFFF), 1);  // a stated length still bounds it
}

// Random option strings built from keys, quotes and blanks: every reader
// answers within its bounds and never reads or writes out of place.
TEST(OptionFuzz, RandomStringsAreReadSafely) {
  std::mt19937 random(20240611);
  // "=" stands twice and all four quotes are present, so keys, nested quotes and unclosed values
  // turn up often. The array's final terminator is left out when a letter is picked.
  const char alphabet[] = "abKey=='\"|~ \t\n_,0129\xE9";
  const char* keys[] = {"Key=", "a=", "b2=", "K="};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    size_t length = random() % 80;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % (sizeof alphabet - 1)];
    const char* key = keys[random() % 4];
    char value[kOptionValueMax + 1];
    char small[21];
    // The limit of 20 leaves the last of the 21 bytes for the terminator.
    GetOptionValueN(text.c_str(), key, small, 20);
    if (GetOptionValue(text.c_str(), key, value)) {
      EXPECT_LE(std::strlen(value), text.size());
    }
    GetOptionYesNo(text.c_str(), key, small, 1);
    GetOptionNumber(text.c_str(), key, small, 0, 100, 5);
    const char* names[16];
    uint16_t lengths[16];
    uint16_t count = SplitOptions(text.c_str(), names, lengths, 16);
    for (uint16_t i = 0; i < count; ++i) {
      // Each recorded name must lie within the text and end in "=", since GetPairValue reads on
      // from that point without being given the text itself.
      ASSERT_GE(names[i], text.c_str());
      ASSERT_LE(names[i] + lengths[i], text.c_str() + text.size());
      ASSERT_EQ(names[i][lengths[i] - 1], '=');
    }
    GetPairValue(names, lengths, count, key, value);
    // RemoveOption writes into its argument, so it works on a copy; the recorded names still point
    // into the original.
    std::string copy = text;
    if (RemoveOption(copy.data(), key)) {
      EXPECT_LE(std::strlen(copy.c_str()), text.size());
    }
  }
}

TEST(ChooseOptionQuote, PicksTheFirstQuoteTheTextLacks) {
  // The quotes are tried in the order ' " | ~ and the first one missing from the text is taken, so
  // that the value can be enclosed and read back whole.
  struct Case {
    const char* text;
    char quote;
  } cases[] = {
      {"plain", '\''}, {"it's", '"'}, {"it's \"x\"", '|'}, {"'\"|", '~'}, {"a|b", '\''},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseOptionQuote(c.text, static_cast<uint32_t>(std::strlen(c.text))), c.quote)
        << c.text;
  }
  EXPECT_EQ(ChooseOptionQuote("it's", 2), '\'');  // only the first length bytes count
}

}  // namespace
