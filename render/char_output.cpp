// Characters of rich text in the output character set, and numeric
// character references.
#include <cstdio>
#include <cstring>

#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "platform/status.h"
#include "render/option_flags.h"
#include "render/text_conversion.h"
#include "session/session.h"

namespace {

constexpr uint32_t kCharsetRoom = 10;  // bytes one character may take in the export set
constexpr uint32_t kUnicodeRoom = 5;   // bytes of one character in UTF-8 (and a spare)
constexpr char kReplacementUTF8[] = "\xEF\xBF\xBD";

// Translates one character; true with at least one byte that is not "?".
bool TranslateCharacter(const char* bytes, uint32_t count, plat::NlsInfo* info, uint32_t room,
                        char* out, uint32_t* out_length) {
  if (!info) return false;
  uint32_t length = room;
  const plat::STATUS status =
      plat::NlsTranslate(bytes, count, out, &length,
                         plat::XLATE_SOURCE_IS_LMBCS | plat::XLATE_NO_NULL_TERMINATE, info);
  if (status != plat::NOERROR || length == 0 || out[0] == '?') return false;
  *out_length = length;
  return true;
}

// LMBCS carries a character beyond 16 bits as its two UTF-16 halves, each
// in the Unicode group: lead byte 0x14, then the half, high byte first; a
// half whose low byte is zero is written 0xF6 and its high byte.
constexpr uint8_t kUnicodeGroup = 0x14;
constexpr uint8_t kZeroLowByte = 0xF6;
constexpr uint32_t kUnicodeGroupBytes = 3;

bool IsUnicodeHalf(const char* p, uint32_t avail, uint8_t first, uint8_t last) {
  if (avail < kUnicodeGroupBytes || static_cast<uint8_t>(p[0]) != kUnicodeGroup) return false;
  const auto high = static_cast<uint8_t>(static_cast<uint8_t>(p[1]) == kZeroLowByte ? p[2] : p[1]);
  return high >= first && high <= last;
}

bool IsSurrogatePair(const char* p, uint32_t avail) {
  return IsUnicodeHalf(p, avail, 0xD8, 0xDB) &&
         IsUnicodeHalf(p + kUnicodeGroupBytes, avail - kUnicodeGroupBytes, 0xDC, 0xDF);
}

uint32_t Copy(char* out, const char* text) {
  const size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return static_cast<uint32_t>(n);
}

}  // namespace

uint32_t TextCharBytes(const char* p, uint32_t avail) {
  const auto byte = static_cast<unsigned char>(*p);
  if (byte >= 32 && byte <= 125) return 1;
  if (IsSurrogatePair(p, avail)) return 2 * kUnicodeGroupBytes;
  uint32_t n = plat::NlsCharBytes(plat::NlsProcessInfo(), p, avail);
  if (n == 0 || n > 5) n = 1;
  return n > avail ? avail : n;
}

uint32_t DecodeUTF8Char(const char* bytes, uint32_t count) {
  static const uint32_t kOffsets[4] = {0, 0x3080, 0xE2080, 0x3C82080};
  if (!bytes || count == 0) return 0;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead >= 0xF8) return 0;
  const uint32_t follow = lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  if (follow >= count) return 0;
  uint32_t value = 0;
  for (uint32_t i = 0; i <= follow; ++i) {
    value = (value << 6) + static_cast<unsigned char>(bytes[i]);
  }
  return value - kOffsets[follow];
}

char* WriteNumericCharRef(const char* bytes, uint32_t count, char* dest) {
  const uint32_t code = DecodeUTF8Char(bytes, count);
  if (code < 32) {
    *dest++ = '?';
    *dest = '\0';
    return dest;
  }
  return dest + std::sprintf(dest, "&#%lu;", static_cast<unsigned long>(code));
}

plat::NlsInfo* UnicodeSetOf(render_info* c) {
  if (!c->OutputCharsetInfo && plat::NlsLoad(plat::CS_UTF8, &c->OutputCharsetInfo) != 0)
    c->OutputCharsetInfo = nullptr;
  return c->OutputCharsetInfo;
}

uint32_t OutputCharacter(render_info* c, const char* bytes, uint32_t count, char* out) {
  const bool utf8 = c->CharsetNum == plat::CS_UTF8;
  // With Translation the whole block is translated when it is flushed:
  // characters stay LMBCS so that nothing is translated twice.
  if (utf8 && (c->OptionFlagsA & genopt::Translation)) {
    std::memcpy(out, bytes, count);
    return count;
  }
  char translated[16];
  uint32_t length = 0;
  plat::NlsInfo* export_set =
      c->Session && c->Session->Globals ? c->Session->Globals->export_converter : nullptr;
  if (export_set && TranslateCharacter(bytes, count, export_set, kCharsetRoom, translated, &length)) {
    if (utf8 && plat::NlsCharsetOf(export_set) == plat::CS_UTF8) {
      std::memcpy(out, translated, length);
      return length;
    }
  }
  if (TranslateCharacter(bytes, count, UnicodeSetOf(c), kUnicodeRoom, translated, &length)) {
    if (utf8) {
      std::memcpy(out, translated, length);
      return length;
    }
    return static_cast<uint32_t>(WriteNumericCharRef(translated, length, out) - out);
  }
  const bool xml = WritesXmlReferences(c);
  if (count == 3 && std::memcmp(bytes, "\x14\x20\xAC", 3) == 0) return Copy(out, xml ? "&#8364;" : "&euro;");
  if (count == 2 && std::memcmp(bytes, "\x01\x76", 2) == 0 &&
      !(c->OptionFlagsB & genopt::NoExtendedSpecialCharacters))
    return Copy(out, xml ? "&#8482;" : "&trade;");
  // Nothing renders the character: the replacement character, never bytes
  // that are not text in the output set.
  return Copy(out, utf8 ? kReplacementUTF8 : "&#65533;");
}
