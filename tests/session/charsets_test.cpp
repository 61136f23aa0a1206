// Character-set names, translation to and from LMBCS for every set of the
// name table (checked against ICU's own converters), and text lists.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include "platform/charset.h"
#include "session/charsets.h"
#include "session/textlists.h"

namespace {

struct NameCase {
  const char* name;
  uint16_t id;
};

// Every name of the table, some in other cases, and the code-page fallback.
const NameCase kNames[] = {
    {"UTF-8", 171},        {"utf8", 171},         {"ISO-8859-1", 32},    {"ISO88591", 32},
    {"Latin1", 32},        {"iso-ir-100", 32},    {"ISO_8859-1", 32},    {"L1", 32},
    {"IBM819", 32},        {"ISOLatin1", 32},     {"US-ASCII", 31},      {"ascii", 31},
    {"US", 31},            {"iso-ir-6", 31},      {"ISO646", 31},        {"ISO646-US", 31},
    {"IBM367", 31},        {"UTF-7", 170},        {"UTF7", 170},         {"BASE64", 3299},
    {"EUC-KR", 3303},      {"ISO-2022-KR", 3303}, {"EUCK", 3303},        {"ISOKR", 3303},
    {"KS_C_5601-1987", 3303}, {"KS_C_5601", 3303}, {"EUC", 23},          {"TCA", 25},
    {"BIG5", 26},          {"GBK", 27},           {"GB", 27},            {"GB2312", 27},
    {"gb18030", 27},       {"NECESJIS", 28},      {"ISO88592", 33},      {"ISO88593", 34},
    {"ISO88594", 35},      {"ISO88595", 36},      {"ISO88596", 37},      {"ISO88597", 38},
    {"IBMCP813", 38},      {"ISO88598", 39},      {"iso-8859-9", 40},    {"ISO88599", 40},
    {"IBMCP37", 64},       {"ANSI", 82},          {"THAI", 144},         {"UNICODE", 160},
    {"ISO10646", 160},     {"LMBCS10", 256},      {"LMBCS11", 257},      {"LMBCS12", 258},
    {"LMBCS", 256},        {"T61", 2816},         {"T50", 2817},         {"ASN1", 2832},
    {"IBMCP856", 3072},    {"EACC", 3275},        {"ISO-2022-JP", 3276}, {"ISO2022JP", 3276},
    {"JIS", 3277},         {"CCCII", 3278},       {"JIS2", 3300},        {"EUCJ", 3301},
    {"EUCT", 3302},        {"EUCC", 3304},        {"IA5JIS", 3305},      {"IBMCP921", 3306},
    {"IBMCP922", 3307},    {"KOI8", 3308},        {"windows-1255", 85},  {"IBMCP720", 3309},
    {"IBMCP1258", 3310},   {"ISO885910", 3311},   {"JP1TEXT", 3312},     {"VIQRI", 3313},
    {"VISCII", 3314},      {"VISCII1", 3315},     {"VISCII2", 3316},     {"VISCII3", 3338},
    {"TCVN3", 3338},       {"ISO88598i", 3356},   {"ISO88598e", 3357},   {"ISCII", 3358},
    // not in the table: code-page numbers, then the default
    {"windows-1251", 81},  {"cp1252", 82},        {"x-win1250", 80},     {"1251", 81},
    {"125", 7},            {"KOI8-R", 7},         {"utf-16", 7},         {"", 7},
};

TEST(CharsetNameToID, KnowsEveryTableNameAndTheCodePageFallback) {
  for (const auto& c : kNames) EXPECT_EQ(CharsetNameToID(c.name, 7), c.id) << c.name;
  EXPECT_EQ(CharsetNameToID(nullptr, 7), 7);
}

// ---- translation against ICU ----------------------------------------------

std::string IcuConvert(const char* to, const char* from, const std::string& text,
                       UErrorCode* error) {
  std::string out(text.size() * 8 + 64, '\0');
  const int32_t n = ucnv_convert(to, from, out.data(), int32_t(out.size()), text.data(),
                                 int32_t(text.size()), error);
  out.resize(U_SUCCESS(*error) ? size_t(n) : 0);
  return out;
}

// True when ICU's converter encodes the character and gives it back.
bool IcuRoundTrips(const char* icu_name, const std::string& utf8) {
  UErrorCode error = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(icu_name, &error);
  if (U_FAILURE(error)) return false;
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  UChar u[8];
  UErrorCode e1 = U_ZERO_ERROR;
  const int32_t ulen = ucnv_convert("UTF-16", "UTF-8", reinterpret_cast<char*>(u), sizeof u,
                                    utf8.data(), int32_t(utf8.size()), &e1);
  char bytes[32];
  const int32_t blen = ucnv_fromUChars(cnv, bytes, sizeof bytes, u + 1, ulen / 2 - 1, &error);
  ucnv_close(cnv);
  if (U_FAILURE(error) || U_FAILURE(e1) || blen <= 0) return false;
  UErrorCode e2 = U_ZERO_ERROR;
  return IcuConvert("UTF-8", icu_name, std::string(bytes, size_t(blen)), &e2) == utf8 &&
         U_SUCCESS(e2);
}

// A text the character set can hold: ASCII plus the candidates ICU maps both ways.
std::string SampleFor(const char* icu_name) {
  static const char* const kCandidates[] = {
      "é", "ß", "ü", "ñ", "€", "ő", "ł", "Ğ", "ā", "Ș", "Ж", "щ", "ё", "α", "ψ", "ש",
      "ع", "ก", "ơ", "ụ", "ế", "中", "文", "日", "本", "い", "カ", "한", "국", "ह"};
  std::string sample = "Tarno 42 ";
  int taken = 0;
  for (const char* c : kCandidates) {
    if (taken < 12 && IcuRoundTrips(icu_name, c)) {
      sample += c;
      ++taken;
    }
  }
  return sample + " end";
}

std::set<uint16_t> TableCharsets() {
  std::set<uint16_t> ids;
  for (const auto& c : kNames) {
    if (c.id != 7) ids.insert(c.id);
  }
  return ids;
}

TEST(TranslateLMBCS, ToAndFromEverySetOfTheTableAsICUConvertsIt) {
  int converted = 0;
  for (uint16_t id : TableCharsets()) {
    const char* icu_name = plat::CharsetIcuName(id);
    SCOPED_TRACE(testing::Message() << "set " << id << " (" << icu_name << ")");
    if (!*icu_name) continue;  // the copy-through case is tested below
    const std::string sample = SampleFor(icu_name);
    UErrorCode error = U_ZERO_ERROR;
    const std::string expected = IcuConvert(icu_name, "UTF-8", sample, &error);
    ASSERT_TRUE(U_SUCCESS(error));
    const std::string lmbcs = plat::Utf8ToLmbcs(sample);

    char out[1024];
    uint16_t n = TranslateFromLMBCS(nullptr, lmbcs.data(), uint16_t(lmbcs.size()), out,
                                    sizeof out, id);
    EXPECT_EQ(std::string(out, n), expected);
    EXPECT_EQ(out[n], '\0');
    n = TranslateFromLMBCS(nullptr, lmbcs.c_str(), kWholeText, out, sizeof out, id);
    EXPECT_EQ(std::string(out, n), expected);

    n = TranslateToLMBCS(nullptr, expected.data(), uint16_t(expected.size()), out, sizeof out, id);
    EXPECT_EQ(plat::LmbcsToUtf8(std::string(out, n)), sample);
    EXPECT_EQ(out[n], '\0');
    ++converted;
  }
  EXPECT_GT(converted, 20);
}

// UTF-8 into LMBCS over long texts, where plain ASCII goes through
// untranslated: every text gives what ICU's converter gives, also with one
// byte that LMBCS does not share with ASCII at its start, middle or end; and
// where the output is cut, what the same 7-bit text gives from Latin-1,
// which is always converted.
TEST(TranslateLMBCS, LongUtf8TextsIntoLMBCSAsICUConvertsThem) {
  const std::string ascii(300, 'x');
  const char* const kOdd[] = {"", "\x01", "\x1B", "\x1F", "\x7F", "\t", "\r\n", " ", "~", "\xC3\xA9"};
  for (const char* odd : kOdd) {
    for (size_t at : {size_t(0), ascii.size() / 2, ascii.size()}) {
      std::string text = ascii;
      text.insert(at, odd);
      SCOPED_TRACE(testing::Message() << "byte " << int(uint8_t(odd[0])) << " at " << at);
      UErrorCode error = U_ZERO_ERROR;
      const std::string expected = IcuConvert("LMBCS-1", "UTF-8", text, &error);
      const std::string latin1 = IcuConvert("ISO-8859-1", "UTF-8", text, &error);
      ASSERT_TRUE(U_SUCCESS(error));
      char out[1024];
      uint16_t n = TranslateToLMBCS(nullptr, text.data(), uint16_t(text.size()), out, sizeof out, 171);
      EXPECT_EQ(std::string(out, n), expected);
      EXPECT_EQ(out[n], '\0');
      n = TranslateToLMBCS(nullptr, text.c_str(), kWholeText, out, sizeof out, 171);
      EXPECT_EQ(std::string(out, n), expected);
      if (latin1 != text) continue;  // cut: only texts of the same bytes in both sets
      for (size_t size : {size_t(101), text.size(), text.size() + 1, text.size() + 2}) {
        char cut[1024];
        n = TranslateToLMBCS(nullptr, text.data(), uint16_t(text.size()), out, uint16_t(size), 171);
        const uint16_t m = TranslateToLMBCS(nullptr, latin1.data(), uint16_t(latin1.size()), cut, uint16_t(size), 32);
        EXPECT_EQ(std::string(out, n), std::string(cut, m)) << "size " << size;
        EXPECT_EQ(out[n], '\0');
      }
    }
  }
}

TEST(TranslateLMBCS, AZeroByteEndsTheTextThatIsTranslated) {
  // Measuring stops at the zero byte: what comes before it is translated,
  // and a text that starts with one is copied as it is.
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {std::string("ab\0cd", 5), "ab"},
      {std::string("\xC3\xA9\0cd", 5), "\x82"},
      {std::string("\0abc", 4), std::string("\0abc", 4)},
  };
  for (const auto& c : cases) {
    char out[32];
    const uint16_t n = TranslateToLMBCS(nullptr, c.text.data(), uint16_t(c.text.size()), out, sizeof out, 171);
    EXPECT_EQ(std::string(out, n), c.expected);
    EXPECT_EQ(out[n], '\0');
  }
}

TEST(TranslateLMBCS, UnknownSetsCopyTheTextCutToTheSize) {
  const std::string text = "plain text";
  char out[6];
  EXPECT_EQ(TranslateFromLMBCS(nullptr, text.data(), uint16_t(text.size()), out, sizeof out, 9999),
            5);
  EXPECT_STREQ(out, "plain");
  EXPECT_EQ(TranslateToLMBCS(nullptr, text.data(), uint16_t(text.size()), out, sizeof out, 9999),
            5);
  EXPECT_STREQ(out, "plain");
  EXPECT_EQ(TranslateFromLMBCS(nullptr, text.data(), 3, out, 0, 171), 0);
}

TEST(TranslateLMBCS, AWholeTextIntoLMBCSIsReadToItsTerminatorOnly) {
  // The text is given whole (kWholeText): whether it converts, is empty or
  // goes to a set without a converter, nothing past its terminator is read.
  const struct {
    const char* text;
    uint16_t charset;
    const char* expected;
  } cases[] = {
      {"Gr\xC3\xBC\xC3\x9F" "e", 171, nullptr},  // converted: checked below
      {"plain", 9999, "plain"},
      {"", 171, ""},
      {"", 9999, ""},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;  // a heap copy exactly as long as the text
    char* heap = new char[text.size() + 1];
    std::memcpy(heap, text.c_str(), text.size() + 1);
    char out[256];
    const uint16_t n = TranslateToLMBCS(nullptr, heap, kWholeText, out, sizeof out, c.charset);
    if (c.expected) {
      EXPECT_EQ(std::string(out, n), c.expected) << c.charset;
    } else {
      EXPECT_EQ(plat::LmbcsToUtf8(std::string(out, n)), text);
    }
    EXPECT_EQ(out[n], '\0');
    delete[] heap;
  }
}

TEST(TranslateLMBCS, ZeroBytesAtTheEndAreDroppedAndInsideKeepTheTextAsItIs) {
  const std::string lmbcs = plat::Utf8ToLmbcs("née");
  const std::string padded = lmbcs + std::string(3, '\0');
  char out[32];
  uint16_t n =
      TranslateFromLMBCS(nullptr, padded.data(), uint16_t(padded.size()), out, sizeof out, 171);
  EXPECT_EQ(std::string(out, n), "née");
  const std::string inner = lmbcs + std::string(1, '\0') + lmbcs;
  n = TranslateFromLMBCS(nullptr, inner.data(), uint16_t(inner.size()), out, sizeof out, 171);
  EXPECT_EQ(std::string(out, n), inner);  // measuring stops at the zero byte: copied
}

TEST(TranslateLMBCS, OutputThatDoesNotFitIsCutAtACharacter) {
  const std::string lmbcs = plat::Utf8ToLmbcs("ééééé");  // ten bytes of UTF-8
  char out[8];
  const uint16_t n =
      TranslateFromLMBCS(nullptr, lmbcs.data(), uint16_t(lmbcs.size()), out, sizeof out, 171);
  EXPECT_EQ(std::string(out, n), "ééé");
  EXPECT_EQ(out[n], '\0');
}

// LMBCS text longer than the room is read up to its last whole character:
// a character cut in two would come out as one the text does not hold.
TEST(TranslateLMBCS, TextLongerThanTheRoomIsReadByWholeCharacters) {
  // ɐ takes three bytes in LMBCS and two in UTF-8: the room of 7 bytes
  // ends inside the second one, and what is left of the room would hold a
  // replacement character.
  const std::string lmbcs = plat::Utf8ToLmbcs("ab\xC9\x90\xC9\x90" "c");
  ASSERT_EQ(lmbcs.size(), 9u);
  char out[16];
  const uint16_t n = TranslateFromLMBCS(nullptr, lmbcs.data(), uint16_t(lmbcs.size()), out, 8, 171);
  EXPECT_EQ(std::string(out, n), "ab\xC9\x90");
}

// Text into LMBCS keeps size - 1 bytes of output and the terminator: a
// text whose LMBCS is that long is kept whole, one byte less room drops its
// last character whole. From UTF-8 and from Latin-1, with one-byte and
// two-byte characters at the cut.
TEST(TranslateLMBCS, TextIntoLMBCSFillsTheSizeLessTheTerminator) {
  const std::string euro = plat::Utf8ToLmbcs("\xE2\x82\xAC");
  ASSERT_EQ(euro.size(), 2u);
  const struct {
    std::string text;
    uint16_t charset;
    std::string lmbcs;  // of the whole text
    size_t last;        // bytes of its last character
  } cases[] = {
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 171, "\x82\x82\x82\x82\x82", 1},
      {"\xE9\xE9\xE9\xE9\xE9", 32, "\x82\x82\x82\x82\x82", 1},
      {"abc\xE2\x82\xAC", 171, "abc" + euro, 2},
      {"abcde\x01", 171, plat::Utf8ToLmbcs("abcde\x01"), plat::Utf8ToLmbcs("\x01").size()},
      {"abcdef", 171, "abcdef", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "charset " << c.charset << ", " << c.lmbcs.size() << " bytes");
    for (const bool fits : {true, false}) {
      const uint16_t size = uint16_t(c.lmbcs.size() + (fits ? 1 : 0));
      const std::string expected = fits ? c.lmbcs : c.lmbcs.substr(0, c.lmbcs.size() - c.last);
      char out[64];
      std::memset(out, 'z', sizeof out);
      const uint16_t n = TranslateToLMBCS(nullptr, c.text.data(), uint16_t(c.text.size()), out, size, c.charset);
      EXPECT_EQ(std::string(out, n), expected) << "size " << size;
      EXPECT_EQ(out[n], '\0');
      EXPECT_EQ(out[size], 'z') << "size " << size;
    }
  }
}

// ---- text lists ----------------------------------------------------------

// The value of a text list: count, lengths, then the entries.
std::string ListValue(const std::vector<std::string>& entries) {
  std::string v;
  auto put16 = [&v](size_t x) {
    v += char(x & 0xFF);
    v += char(x >> 8);
  };
  put16(entries.size());
  for (const auto& e : entries) put16(e.size());
  for (const auto& e : entries) v += e;
  return v;
}

struct JoinCase {
  std::vector<std::string> entries;
  const char* separator;
  uint16_t size;
  std::string expected;
};

TEST(JoinTextList, JoinsWithinTheSize) {
  const std::vector<std::string> three{"a", "bc", "d"};
  const JoinCase cases[] = {
      {three, nullptr, 100, "a;bc;d"},
      {three, ", ", 100, "a, bc, d"},
      {three, "", 100, std::string("a\0bc\0d", 6)},  // an empty separator is a zero byte
      {three, ";", 7, "a;bc;d"},
      {three, ";", 6, "a;bc"},  // the third entry and its separator no longer fit
      {three, ";", 2, "a"},
      {three, ";", 1, ""},
      {three, ";", 0, ""},
      {{}, ";", 100, ""},
      {{"", ""}, ";", 100, ";"},
      {{"only"}, "--", 100, "only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.expected << " size " << c.size);
    const std::string list = ListValue(c.entries);
    std::vector<char> dest(c.size + 1, 'x');
    const uint16_t n = JoinTextList(list.data(), dest.data(), c.separator, c.size);
    EXPECT_EQ(std::string(dest.data(), n), c.expected);
    if (c.size) {
      EXPECT_EQ(dest[n], '\0');
    }
    EXPECT_EQ(dest[c.size], 'x');  // nothing written past the size
  }
}

class TranslatedJoin : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(plat::NlsLoad(plat::CS_UTF8, &utf8_), 0); }
  void TearDown() override { plat::NlsUnload(utf8_); }

  std::string Join(const std::vector<std::string>& utf8_entries, const char* separator,
                   uint16_t size, uint16_t mode) {
    std::vector<std::string> lmbcs;
    for (const auto& e : utf8_entries) lmbcs.push_back(plat::Utf8ToLmbcs(e));
    const std::string list = ListValue(lmbcs);
    std::vector<char> dest(size + 1, 'x');
    const uint16_t n = JoinTextListTranslatedEx(list.data(), dest.data(), separator, size, utf8_,
                                                plat::NlsProcessInfo(), mode);
    EXPECT_EQ(dest[size], 'x');  // nothing written past the size
    return std::string(dest.data(), n);
  }

  plat::NlsInfo* utf8_ = nullptr;
};

TEST_F(TranslatedJoin, ConvertsEveryEntry) {
  EXPECT_EQ(Join({"née", "中文", "x"}, "|", 100, 0), "née|中文|x");
  EXPECT_EQ(Join({"a", "b"}, nullptr, 100, 0), "ab");  // no default separator
}

// Converted text can be longer than its source: it must still fit the size.
TEST_F(TranslatedJoin, TheConvertedTextMustFitTheRoomLeft) {
  EXPECT_EQ(Join({"ab", "éééé"}, ";", 8, 0), "ab");
  EXPECT_EQ(Join({"éééé"}, ";", 6, 0), "");
  EXPECT_EQ(Join({"éééé"}, ";", 10, 0), "éééé");
  EXPECT_EQ(Join({"éé", "x"}, "", 5, 0), "éé");  // the terminator needs its byte too
}

TEST_F(TranslatedJoin, ZeroBytesInsideEntriesFollowTheMode) {
  const std::string entry("a\0é", 4);
  EXPECT_EQ(Join({entry, "z"}, ";", 100, 1), "a\né;z");
  EXPECT_EQ(Join({entry, "z"}, ";", 100, 2), "a\r\né;z");
  EXPECT_EQ(Join({entry, "z"}, ";", 100, 3), "aé;z");
  EXPECT_EQ(Join({entry, "z"}, ";", 100, 4), "a é;z");
  EXPECT_EQ(Join({entry}, ";", 100, 0), entry);  // mode 0 converts the entry whole
}

TEST_F(TranslatedJoin, WithoutConverterItIsThePlainJoin) {
  const std::string list = ListValue({"a", "b"});
  char dest[16];
  EXPECT_EQ(JoinTextListTranslated(list.data(), dest, nullptr, sizeof dest, nullptr,
                                   plat::NlsProcessInfo()),
            3);
  EXPECT_STREQ(dest, "a;b");
}

}  // namespace
