/*
 * Checks character set conversion, measuring and cutting of text, mostly against ICU, which is
 * called directly to work out the expected bytes. For the round trips, a broad sample text is
 * filtered down to the characters a set can hold, ICU converts that to the set and to LMBCS, and
 * the platform code must produce the same bytes in both directions. The other tests use
 * hand-computed lengths for cuts and terminators, or random bytes for which only the status and
 * the bounds are checked. Loaded sets are held by an owning pointer that unloads them when a test
 * ends.
 */
#include "platform/charset.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "platform/status.h"

using namespace plat;

namespace {

// A unique_ptr does not call its deleter on null, so a failed load never leads to an unload.
struct InfoDeleter {
  void operator()(NlsInfo* info) const { NlsUnload(info); }
};
using InfoPtr = std::unique_ptr<NlsInfo, InfoDeleter>;

// A failed load is recorded with its number but the function still returns, possibly with null; a
// caller that cannot go on has to check the pointer itself.
InfoPtr Load(uint16_t charset) {
  NlsInfo* info = nullptr;
  EXPECT_EQ(NlsLoad(charset, &info), NOERROR) << charset;
  return InfoPtr(info);
}

// ICU used directly, as the oracle.
std::string IcuFromUnicode(const char* name, const std::u16string& text) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* conv = ucnv_open(name, &err);
  // Eight bytes for each UTF-16 unit plus 16 leave room for multibyte codes, prefixes and escape
  // sequences.
  std::string out(text.size() * 8 + 16, '\0');
  // ICU functions return at once if the code passed in already holds a failure, so it is reset and
  // the check below concerns the conversion alone.
  err = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                                    text.data(), static_cast<int32_t>(text.size()), &err);
  ucnv_close(conv);
  EXPECT_TRUE(U_SUCCESS(err)) << name;
  out.resize(static_cast<size_t>(n));
  return out;
}

// Malformed bytes come out as ICU's substitution characters and not as an error, so callers notice
// them by comparing the text.
std::u16string IcuToUnicode(const char* name, const std::string& bytes) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* conv = ucnv_open(name, &err);
  std::u16string out(bytes.size() * 2 + 16, u'\0');
  err = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                                  bytes.data(), static_cast<int32_t>(bytes.size()), &err);
  ucnv_close(conv);
  out.resize(static_cast<size_t>(n));
  return out;
}

// True when the set holds the code point both ways.
bool SetHolds(const char* name, const std::u16string& ch) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* conv = ucnv_open(name, &err);
  // By default ICU writes a substitute for a character the set lacks and reports success. The stop
  // callback turns that case into an error.
  ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  char buf[32];
  err = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUChars(conv, buf, sizeof buf, ch.data(),
                                    static_cast<int32_t>(ch.size()), &err);
  ucnv_close(conv);
  // The length is used only after success. Converting back also rules out a character that the set
  // would return as a different one.
  return U_SUCCESS(err) && IcuToUnicode(name, std::string(buf, static_cast<size_t>(n))) == ch;
}

// Builds a mix of scripts from inclusive ranges, so that single-byte, multibyte and surrogate-pair
// characters all occur in the tests.
std::u16string SampleText() {
  std::u16string s = u"Plain text,\ttab and line\n";
  const std::pair<char32_t, char32_t> ranges[] = {
      {0x20, 0x7E},     {0xA0, 0xFF},     {0x100, 0x17F},   {0x391, 0x3C9},   {0x400, 0x45F},
      {0x5D0, 0x5EA},   {0x621, 0x64A},   {0xE01, 0xE3A},   {0x905, 0x939},   {0x1EA0, 0x1EF9},
      {0x2018, 0x201D}, {0x20AC, 0x20AC}, {0x3041, 0x3093}, {0x30A1, 0x30F6}, {0x4E00, 0x4E3F},
      {0x65E5, 0x65E5}, {0xAC00, 0xAC3F}, {0xFF71, 0xFF80}, {0x1F600, 0x1F603}};
  for (auto [lo, hi] : ranges) {
    for (char32_t c = lo; c <= hi; ++c) {
      // Characters above U+FFFF need two units. For U+1F600 the remainder is 0xF600: its upper
      // bits 0x3D give D83D, its lower ten bits 0x200 give DE00.
      if (c >= 0x10000) {
        s += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        s += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        s += static_cast<char16_t>(c);
      }
    }
  }
  return s;
}

// The part of the sample text that a set can hold, character by character.
std::u16string Representable(const char* name) {
  // The sample is built once and shared by the calls for all sets; only the filtering is repeated.
  static const std::u16string sample = SampleText();
  std::u16string out;
  for (size_t i = 0; i < sample.size(); ++i) {
    // A high surrogate is tested together with its low half, since neither half is a character by
    // itself.
    size_t n = (sample[i] >= 0xD800 && sample[i] < 0xDC00) ? 2 : 1;
    std::u16string ch = sample.substr(i, n);
    if (SetHolds(name, ch)) out += ch;
    // Steps over the low half of a pair; the loop's own increment accounts for the first unit.
    i += n - 1;
  }
  return out;
}

std::string Translate(const std::string& in, uint16_t flags, NlsInfo* info, uint32_t cap,
                      STATUS* status = nullptr) {
  std::string out(cap, '\x55');
  // The length goes in as the capacity and comes back as the number of bytes written, which
  // becomes the size of the returned string.
  uint32_t len = cap;
  const STATUS s = NlsTranslate(in.data(), static_cast<uint32_t>(in.size()), out.data(), &len,
                                flags, info);
  // A caller that passes no status pointer checks the text only; a failure status then goes
  // unnoticed.
  if (status) *status = s;
  EXPECT_LE(len, cap);
  out.resize(len);
  return out;
}

// Without a terminator the whole capacity is available for text, so the tests can state exact
// sizes: nine bytes hold three 3-byte characters.
constexpr uint16_t kFromLmbcs = XLATE_SOURCE_IS_LMBCS | XLATE_NO_NULL_TERMINATE;  // 144
constexpr uint16_t kToLmbcs = XLATE_TARGET_IS_LMBCS;                              // 8

}  // namespace

TEST(Charset, LmbcsUsesTheRealGroupBytes) {
  // The first byte names the group and the other two are the character's Shift-JIS code, 93 FA.
  EXPECT_EQ(Utf8ToLmbcs("日"), "\x10\x93\xFA");
  EXPECT_EQ(Utf8ToLmbcs("é"), "\x82");          // the optimisation group needs no prefix
  EXPECT_EQ(Utf8ToLmbcs("€"), "\x03\x80");
  // The control byte is moved up by 0x20 behind its prefix: 0x01 becomes 0x21.
  EXPECT_EQ(Utf8ToLmbcs("\x01"), "\x0F\x21");   // C0 controls other than tab, LF, CR
  EXPECT_EQ(Utf8ToLmbcs("a\tb\r\n"), "a\tb\r\n");
  EXPECT_EQ(LmbcsToUtf8("\x10\x93\xFA"), "日");
  // The explicit length keeps the zero byte inside the string; built from a plain literal it would
  // end after "x".
  EXPECT_EQ(LmbcsToUtf8(std::string("x\0y", 3)), std::string("x\0y", 3));
  auto utf8 = Load(CS_UTF8);
  // The general translation has to give the same bytes as the two direct helpers above.
  EXPECT_EQ(Translate("日", kToLmbcs, utf8.get(), 16), "\x10\x93\xFA");
  EXPECT_EQ(Translate("\x10\x93\xFA", kFromLmbcs, utf8.get(), 16), "日");
}

// Every 7-bit byte, alone: a byte counted as shared (text of such bytes
// goes through untranslated) is one that ICU's LMBCS converter keeps as it
// is, both ways; every printable byte and DEL is counted so, control bytes
// that LMBCS writes as group bytes are not.
TEST(Charset, SharedAsciiIsOnlyWhatLmbcsKeepsAsItIs) {
  for (int byte = 0; byte < 0x80; ++byte) {
    const std::string one(1, char(byte));
    const std::u16string unit(1, char16_t(byte));
    // ICU decides what is kept: the byte must survive the way into LMBCS and the way back.
    const bool kept = IcuFromUnicode("LMBCS-1", unit) == one && IcuToUnicode("LMBCS-1", one) == unit;
    // The rule runs one way only. A control byte that ICU keeps may still be counted as not
    // shared, which costs a translation but does not change the text.
    if (IsSharedAscii(one)) {
      EXPECT_TRUE(kept) << "byte " << byte;
    }
    if (byte >= 0x20) {
      EXPECT_TRUE(IsSharedAscii(one)) << "byte " << byte;
    }
    // One byte that is not kept must disqualify the whole string, even between ordinary letters.
    if (!kept) {
      EXPECT_FALSE(IsSharedAscii("text " + one + " text")) << "byte " << byte;
    }
    // The same bytes, less the zero byte.
    EXPECT_EQ(IsSharedAsciiWithoutZeros("text " + one + " text"), byte != 0 && IsSharedAscii(one)) << "byte " << byte;
  }
  EXPECT_FALSE(IsSharedAsciiWithoutZeros("caf\xC3\xA9"));
  EXPECT_FALSE(IsSharedAscii("caf\xC3\xA9"));
  EXPECT_FALSE(IsSharedAscii("\x82"));
  EXPECT_TRUE(IsSharedAscii(""));
}

TEST(Charset, EveryMappedSetRoundTripsThroughLmbcsAsIcuConvertsIt) {
  // The list comes from the platform code itself, so a newly added set is tested without a change
  // here.
  for (uint16_t charset : KnownCharsets()) {
    const char* name = CharsetIcuName(charset);
    SCOPED_TRACE(std::to_string(charset) + " " + name);
    auto info = Load(charset);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(NlsCharsetOf(info.get()), charset);
    const std::u16string text = Representable(name);
    // Guards against a filter that drops nearly everything, which would let the comparisons below
    // pass on almost no text. Printable ASCII alone has 95 characters.
    ASSERT_GT(text.size(), 90u);  // at least printable ASCII (or its EBCDIC twin)
    const std::string in_set = IcuFromUnicode(name, text);
    const std::string lmbcs = IcuFromUnicode("LMBCS-1", text);
    // Twice the size of both encodings together plus 16 is ample for either direction, so
    // truncation cannot be the cause of a difference.
    const uint32_t big = static_cast<uint32_t>(in_set.size() + lmbcs.size()) * 2 + 16;

    STATUS status = 0;
    EXPECT_EQ(Translate(lmbcs, kFromLmbcs, info.get(), big, &status), in_set);
    EXPECT_EQ(status, NOERROR);
    // Starts from the set's own bytes and not from the previous result, so an error in one
    // direction cannot cancel one in the other.
    std::string back = Translate(in_set, kToLmbcs, info.get(), big, &status);
    EXPECT_EQ(status, NOERROR);
    EXPECT_EQ(back, lmbcs);
    EXPECT_EQ(IcuToUnicode("LMBCS-1", back), text);

    // Counting the characters and then measuring that many must lead back to the full byte length,
    // also in sets with escape sequences.
    uint32_t chars = 0;
    ASSERT_EQ(NlsStringChars(info.get(), in_set.data(), static_cast<uint32_t>(in_set.size()),
                             &chars), NOERROR);
    uint32_t bytes = 0;
    ASSERT_EQ(NlsStringBytes(info.get(), in_set.data(), static_cast<uint32_t>(in_set.size()),
                             chars, &bytes), NOERROR);
    EXPECT_EQ(bytes, in_set.size());
  }
}

TEST(Charset, UnknownSetsAreRefusedAndTextCopiedUnchanged) {
  const uint16_t unknown[] = {0, 3299, 23, 25, 2816, 2817, 2832, 3275, 3278, 3300,
                              3305, 3312, 3313, 3314, 3315, 3316, 3338, 9999};
  for (uint16_t charset : unknown) {
    // A non-null start value, never dereferenced, shows that a refused load really sets the
    // pointer to null.
    NlsInfo* info = reinterpret_cast<NlsInfo*>(1);
    EXPECT_EQ(NlsLoad(charset, &info), ERR_CHARSET) << charset;
    EXPECT_EQ(info, nullptr);
    EXPECT_STREQ(CharsetIcuName(charset), "");
  }
  STATUS status = 0;
  // Without a loaded set the bytes are still copied through, and the status tells the caller that
  // nothing was converted.
  EXPECT_EQ(Translate("\x10\x93\xFA", kFromLmbcs, nullptr, 16, &status), "\x10\x93\xFA");
  EXPECT_EQ(status, ERR_CHARSET);
  auto latin1 = Load(CS_LATIN1);
  // Naming LMBCS as both source and target is a bad argument, yet the text again arrives
  // unchanged.
  EXPECT_EQ(Translate("abc", XLATE_SOURCE_IS_LMBCS | XLATE_TARGET_IS_LMBCS, latin1.get(), 16,
                      &status), "abc");
  EXPECT_EQ(status, ERR_BAD_ARGUMENT);
  // A character the set lacks becomes a question mark.
  EXPECT_EQ(Translate("a\x10\x93\xFA" "b", kFromLmbcs, latin1.get(), 16, &status), "a?b");
  EXPECT_EQ(status, NOERROR);
}

TEST(Charset, WholeCharacterLengthNeverEndsInsideACharacter) {
  // The limit is a number of bytes, and the expected value is the longest prefix within it that
  // ends between characters.
  struct Case {
    const char* what;
    uint16_t charset;
    std::string text;
    size_t limit;
    size_t expected;
  };
  // Characters end at bytes 1, 3 and 6, so a limit of 5 falls inside the last one and goes back to
  // 3.
  const std::string lmbcs = Utf8ToLmbcs("a\xE2\x82\xAC\xE6\x97\xA5");  // a€日: 1 + 2 + 3 bytes in LMBCS
  ASSERT_EQ(lmbcs.size(), 6u);
  // The literal is split before "b" because a hex escape would otherwise take that letter as
  // another digit. The pair fills bytes 1 to 6, so a cut at 4 goes back to 1.
  const std::string emoji = Utf8ToLmbcs("a\xF0\x9F\x98\x80" "b");  // a, a pair of units, b
  ASSERT_EQ(emoji, "a\x14\xD8\x3D\x14\xF6\xDE" "b");  // the low unit's zero byte written as F6
  // The pair is D800 DC00, three bytes for each unit, so a limit of 6 lies inside the second unit
  // and the whole pair is dropped.
  const std::string first_plane = Utf8ToLmbcs("a\xF0\x90\x80\x80" "b");  // U+10000: both units have a zero low byte
  // A high half with no low half after it counts as a character of its own, so a cut right behind
  // it at byte 4 is allowed to stand.
  const std::string lone_half = std::string("a\x14\xD8\x3D" "bcd", 7);  // no low half follows
  const Case cases[] = {
      {"fits whole", CS_UTF8, "abc", 3, 3},
      {"shorter than the limit", CS_UTF8, "ab", 10, 2},
      {"empty", CS_UTF8, "", 4, 0},
      {"limit zero", CS_UTF8, "abc", 0, 0},
      {"cut at a boundary", CS_UTF8, "abcd", 2, 2},
      {"inside a 2-byte character", CS_UTF8, "a\xC3\xA9" "b", 2, 1},          // aéb
      {"after a 2-byte character", CS_UTF8, "a\xC3\xA9" "b", 3, 3},
      {"inside a 3-byte character, 1 in", CS_UTF8, "a\xE6\x97\xA5", 2, 1},   // a日
      {"inside a 3-byte character, 2 in", CS_UTF8, "a\xE6\x97\xA5", 3, 1},
      {"inside a 4-byte character, 1 in", CS_UTF8, "\xF0\x9F\x98\x80" "x", 1, 0},
      {"inside a 4-byte character, 3 in", CS_UTF8, "a\xF0\x9F\x98\x80" "x", 4, 1},
      {"after a 4-byte character", CS_UTF8, "a\xF0\x9F\x98\x80" "x", 5, 5},
      {"only continuation bytes", CS_UTF8, "\x80\x80\x80", 2, 0},
      {"LMBCS fits whole", CS_LMBCS, lmbcs, 6, 6},
      {"LMBCS inside a 2-byte character", CS_LMBCS, lmbcs, 2, 1},
      {"LMBCS after a 2-byte character", CS_LMBCS, lmbcs, 3, 3},
      {"LMBCS inside a 3-byte character", CS_LMBCS, lmbcs, 5, 3},
      {"LMBCS limit zero", CS_LMBCS, lmbcs, 0, 0},
      // A character outside the basic plane is two units of three bytes: a
      // cut between them would leave half a character.
      {"LMBCS between the halves of a pair", CS_LMBCS, emoji, 4, 1},
      {"LMBCS after a pair", CS_LMBCS, emoji, 7, 7},
      {"LMBCS a lone high half", CS_LMBCS, lone_half, 4, 4},
      {"LMBCS between halves written with F6", CS_LMBCS, first_plane, 6, 1},
      {"another set by number (latin1 bytes are whole)", CS_LATIN1, "\xE9\xE9\xE9", 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WholeCharacterLength(c.charset, c.text, c.limit), c.expected) << c.what;
  }
  // A loaded set answers as its number does.
  auto utf8 = Load(CS_UTF8);
  // Only "a" remains, because byte 3 lies inside the 3-byte character that starts at byte 1.
  EXPECT_EQ(WholeCharacterLength(utf8.get(), "a\xE6\x97\xA5", 3), 1u);
  EXPECT_EQ(WholeCharacterLength(NlsProcessInfo(), lmbcs, 5), 3u);
}

TEST(Charset, OutputIsCutAtACharacterBoundaryAndTerminated) {
  auto utf8 = Load(CS_UTF8);
  const std::string lmbcs = Utf8ToLmbcs("日本語");
  STATUS status = 0;
  char buf[16];
  // Filling the buffer first means the string comparison can succeed only if the terminator was
  // really written.
  memset(buf, 'x', sizeof buf);
  uint32_t len = 8;  // room for 7 bytes and the terminator: two characters
  status = NlsTranslate(lmbcs.data(), static_cast<uint32_t>(lmbcs.size()), buf, &len,
                        XLATE_SOURCE_IS_LMBCS, utf8.get());
  EXPECT_EQ(status, ERR_TRUNCATED);
  // The reported length leaves out the terminator.
  EXPECT_EQ(len, 6u);
  EXPECT_STREQ(buf, "日本");
  EXPECT_EQ(Translate(lmbcs, kFromLmbcs, utf8.get(), 9, &status), "日本語");
  EXPECT_EQ(status, NOERROR);
  // One byte less than the nine needed drops the whole third character, leaving six bytes and not
  // eight.
  EXPECT_EQ(Translate(lmbcs, kFromLmbcs, utf8.get(), 8, &status), "日本");
  EXPECT_EQ(status, ERR_TRUNCATED);
  // In LMBCS these characters take 1, 1 and 3 bytes. Five do not fit in four, so the last one is
  // left out whole.
  EXPECT_EQ(Translate("aé日", kToLmbcs, utf8.get(), 4, &status), "a\x82");
  EXPECT_EQ(status, ERR_TRUNCATED);
  // With no room at all the output pointer may be null; the call reports truncation and a length
  // of zero.
  len = 0;
  EXPECT_EQ(NlsTranslate(lmbcs.data(), 3, nullptr, &len, kFromLmbcs, utf8.get()), ERR_TRUNCATED);
  EXPECT_EQ(len, 0u);

  auto utf16 = Load(CS_UNICODE);
  memset(buf, 'x', sizeof buf);
  len = 5;  // two bytes of text and a two-byte terminator fit; not two characters
  EXPECT_EQ(NlsTranslate("ab", 2, buf, &len, XLATE_SOURCE_IS_LMBCS, utf16.get()), ERR_TRUNCATED);
  EXPECT_EQ(len, 2u);
  // Two bytes of "a" are followed by a terminator of two zero bytes, as a single one would not end
  // UTF-16 text.
  EXPECT_EQ(std::string(buf, 4), std::string("a\0\0\0", 4));
}

TEST(Charset, LmbcsCharacterLengthsMatchIcu) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter* conv = ucnv_open("LMBCS-1", &err);
  NlsInfo* lmbcs = NlsProcessInfo();
  for (int lead = 0; lead < 256; ++lead) {
    // The same three bytes follow each lead byte, so the length found depends on the lead byte
    // alone.
    const char text[4] = {static_cast<char>(lead), '\x93', '\xFA', '\x41'};
    const char* p = text;
    err = U_ZERO_ERROR;
    // Clears what an incomplete or invalid sequence from the previous lead byte may have left in
    // the converter.
    ucnv_reset(conv);
    // ICU moves p past the bytes it consumed, and that distance is the expected length. The error
    // code is not checked, since only the distance matters.
    ucnv_getNextUChar(conv, &p, text + 4, &err);
    EXPECT_EQ(NlsCharBytes(lmbcs, text, 4), p - text) << lead;
    // With just two bytes available the answer is capped: a 3-byte character is reported as 2,
    // never as more than was passed in.
    EXPECT_EQ(NlsCharBytes(lmbcs, text, 2), std::min<ptrdiff_t>(p - text, 2)) << lead;
  }
  ucnv_close(conv);

  // Random text: LMBCS holds one character per UTF-16 unit.
  std::mt19937 rng(107);
  for (int round = 0; round < 200; ++round) {
    std::u16string text;
    for (int i = 0; i < 40; ++i) {
      // The values are 0x20 to 0x7F or 0xA0 to 0xD79F. Staying below 0xD800 avoids surrogates, so
      // each unit is one character.
      char32_t c = rng() % 3 == 0 ? 0x20 + rng() % 0x60 : 0xA0 + rng() % 0xD700;
      text += static_cast<char16_t>(c);
    }
    const std::string bytes = IcuFromUnicode("LMBCS-1", text);
    uint32_t chars = 0;
    ASSERT_EQ(NlsStringChars(lmbcs, bytes.data(), static_cast<uint32_t>(bytes.size()), &chars),
              NOERROR);
    ASSERT_EQ(chars, text.size());
  }
}

TEST(Charset, MeasuresCharactersInOtherSets) {
  // The count is in characters, not UTF-16 units: the emoji takes two units in the source text but
  // adds one to the expected number.
  struct Case {
    uint16_t charset;
    std::u16string text;
    uint32_t chars;
  } cases[] = {
      {CS_UTF8, u"a\u00e9\u65e5\U0001F600", 4},
      {CS_UNICODE, u"a\u00e9\u65e5\U0001F600", 4},
      {27, u"a\u00e9\u65e5\U0001F600", 4},   // GB18030: 1, 2 (or 4) bytes
      {28, u"a\uff71\u65e5", 3},             // Shift-JIS: 1, 1, 2 bytes
      {3276, u"a\u65e5\u672cb", 4},          // ISO-2022-JP: escapes belong to characters
      {170, u"a\u65e5+b", 4},                // UTF-7
      {CS_LATIN1, u"abc\u00ff", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    auto info = Load(c.charset);
    const std::string bytes = IcuFromUnicode(CharsetIcuName(c.charset), c.text);
    uint32_t chars = 0;
    ASSERT_EQ(NlsStringChars(info.get(), bytes.data(), static_cast<uint32_t>(bytes.size()),
                             &chars), NOERROR);
    EXPECT_EQ(chars, c.chars);
    uint32_t all = 0;
    // Asking for 99 characters, more than any case has, must stop at the end of the text and
    // return its full length.
    ASSERT_EQ(NlsStringBytes(info.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), 99,
                             &all), NOERROR);
    EXPECT_EQ(all, bytes.size());
  }
  auto utf8 = Load(CS_UTF8);
  const std::string text = "a\xC3\xA9\xE6\x97\xA5";  // a é 日
  uint32_t bytes = 0;
  // Two characters are "a" with one byte and "é" with two, so three bytes.
  ASSERT_EQ(NlsStringBytes(utf8.get(), text.data(), 6, 2, &bytes), NOERROR);
  EXPECT_EQ(bytes, 3u);
  // Only two bytes of the last character are passed in. The third character is then a single byte:
  // 1 + 2 + 1 = 4.
  ASSERT_EQ(NlsStringBytes(utf8.get(), text.data(), 5, 3, &bytes), NOERROR);
  EXPECT_EQ(bytes, 4u);  // a cut-off character counts as its bytes one by one
  ASSERT_EQ(NlsStringBytes(utf8.get(), "ab\0cd", 5, 5, &bytes), NOERROR);
  EXPECT_EQ(bytes, 2u);  // measuring stops before a NUL
  uint32_t chars = 0;
  // Counting differs from measuring here: it goes on past the zero byte and counts all five.
  ASSERT_EQ(NlsStringChars(utf8.get(), "ab\0cd", 5, &chars), NOERROR);
  EXPECT_EQ(chars, 5u);
  // An invalid byte still has length 1, so code that steps through text by these lengths keeps
  // moving forward.
  EXPECT_EQ(NlsCharBytes(utf8.get(), "\x80zz", 3), 1);      // stray continuation byte
  EXPECT_EQ(NlsCharBytes(utf8.get(), "\xE6\x97", 2), 1);    // cut-off sequence
  EXPECT_EQ(NlsCharBytes(utf8.get(), "\xE6\x97\xA5", 3), 3);
  EXPECT_EQ(NlsStringBytes(nullptr, "a", 1, 1, &bytes), ERR_BAD_ARGUMENT);
}

TEST(Charset, RandomBytesGiveAStatusNeverACrash) {
  std::mt19937 rng(1071);
  const uint16_t sets[] = {CS_UTF8, CS_UNICODE, CS_LMBCS, 27, 28, 3276, 170, 64, 3358, 3302};
  for (uint16_t charset : sets) {
    auto info = Load(charset);
    for (int i = 0; i < 300; ++i) {
      std::string bytes(rng() % 64, '\0');
      for (auto& b : bytes) b = static_cast<char>(rng());
      // Capacities from 0 to 79 against inputs of up to 63 bytes cover empty, too small and ample
      // output buffers.
      const uint32_t cap = rng() % 80;
      // The last entry omits the no-terminator flag, so random input also meets the path that must
      // reserve room for a terminator.
      for (uint16_t flags : {kFromLmbcs, kToLmbcs, uint16_t{XLATE_SOURCE_IS_LMBCS}}) {
        STATUS status = 0;
        Translate(bytes, flags, info.get(), cap, &status);
        // Malformed input is not an error of its own: any bytes either convert or run out of room.
        ASSERT_TRUE(status == NOERROR || status == ERR_TRUNCATED) << status;
      }
      uint32_t n = 0;
      ASSERT_EQ(NlsStringChars(info.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), &n),
                NOERROR);
      // Each character takes at least one byte, so the count cannot exceed the input size.
      ASSERT_LE(n, bytes.size());
      if (!bytes.empty()) {
        ASSERT_GE(NlsCharBytes(info.get(), bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
      }
    }
  }
}

TEST(Charset, LettersAndDigitsOfAnyScript) {
  const struct {
    const char* utf8;
    bool alnum;
  } cases[] = {{"a", true}, {"Z", true}, {"7", true}, {"é", true}, {"日", true}, {"ア", true},
               {"-", false}, {" ", false}, {"€", false}, {"。", false}};
  for (const auto& k : cases) {
    // The text is converted first because the calls with a null set below read their bytes as
    // LMBCS.
    const std::string lmbcs = Utf8ToLmbcs(k.utf8);
    EXPECT_EQ(NlsIsAlnum(nullptr, lmbcs.data(), uint32_t(lmbcs.size())), k.alnum) << k.utf8;
  }
  // A length of zero must answer false without regard to the letter the pointer leads to.
  EXPECT_FALSE(NlsIsAlnum(nullptr, "a", 0));
  EXPECT_FALSE(NlsIsAlnum(nullptr, "\x10\x93", 2)) << "a character cut off";
  std::unique_ptr<NlsInfo, InfoDeleter> utf16;
  NlsInfo* loaded = nullptr;
  ASSERT_EQ(NlsLoad(CS_UNICODE, &loaded), 0);
  utf16.reset(loaded);
  // The zero is the high byte of a UTF-16 unit stored low byte first, so the length of 2 covers
  // one character.
  EXPECT_TRUE(NlsIsAlnum(utf16.get(), "a\0", 2));
  EXPECT_FALSE(NlsIsAlnum(utf16.get(), "-\0", 2));
}
