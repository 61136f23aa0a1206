// Measuring characters: bytes per character and characters per text.
#include <unicode/utf16.h>

#include "platform/charset_internal.h"
#include "platform/status.h"

namespace plat {
namespace nls {
namespace {

uint32_t Utf8CharBytes(const uint8_t* p, uint32_t avail) {
  const uint8_t lead = p[0];
  uint32_t n = 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
  }
  if (n > avail) return 1;
  for (uint32_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 1;
  }
  return n;
}

uint32_t Utf16CharBytes(const uint8_t* p, uint32_t avail) {
  if (avail < 2) return avail;
  const uint16_t unit = static_cast<uint16_t>(p[0] | p[1] << 8);
  if (U16_IS_LEAD(unit) && avail >= 4) {
    const uint16_t next = static_cast<uint16_t>(p[2] | p[3] << 8);
    if (U16_IS_TRAIL(next)) return 4;
  }
  return 2;
}

bool IsNulChar(const NlsInfo* info, const char* p, uint32_t n) {
  if (info->kind == CharsetKind::kUtf16Le) return n == 2 && p[0] == 0 && p[1] == 0;
  return n == 1 && p[0] == 0;
}

}  // namespace

// LMBCS: bytes 0x20 and above, NUL, tab, line feed, carriage return and 0x19
// stand alone; 0x01-0x06, 0x08, 0x0B and 0x0F lead a two-byte character;
// 0x10-0x14 a three-byte one. Other control bytes are not valid and count as
// one byte.
int LmbcsCharLength(uint8_t lead) {
  if (lead >= 0x20) return 1;
  if (lead >= 0x10 && lead <= 0x14) return 3;
  if ((lead >= 0x01 && lead <= 0x06) || lead == 0x08 || lead == 0x0B || lead == 0x0F) return 2;
  return 1;
}

CharWalker::CharWalker(const NlsInfo* info, const char* text, uint32_t len)
    : info_(info), start_(text), pos_(text), end_(text + len) {
  if (info_->kind == CharsetKind::kIcu) {
    conv_ = ThreadConverter(info_->icu_name);
    if (conv_ != nullptr) ucnv_resetToUnicode(conv_);
  }
}

uint32_t CharWalker::Next(bool* is_nul) {
  *is_nul = false;
  if (pos_ >= end_) return 0;
  const uint32_t avail = static_cast<uint32_t>(end_ - pos_);
  const auto* p = reinterpret_cast<const uint8_t*>(pos_);
  uint32_t n = 1;
  switch (info_->kind) {
    case CharsetKind::kLmbcs: {
      const uint32_t len = static_cast<uint32_t>(LmbcsCharLength(p[0]));
      n = len < avail ? len : avail;
      break;
    }
    case CharsetKind::kUtf8: n = Utf8CharBytes(p, avail); break;
    case CharsetKind::kUtf16Le: n = Utf16CharBytes(p, avail); break;
    case CharsetKind::kSingleByte: n = 1; break;
    case CharsetKind::kIcu: {
      if (conv_ == nullptr) break;
      const char* source = pos_;
      UErrorCode err = U_ZERO_ERROR;
      const UChar32 c = ucnv_getNextUChar(conv_, &source, end_, &err);
      n = static_cast<uint32_t>(source - pos_);
      if (n == 0) n = 1;
      if (err == U_INDEX_OUTOFBOUNDS_ERROR) {  // only shifts / escapes were left
        pos_ = end_;
        return 0;
      }
      *is_nul = U_SUCCESS(err) && c == 0;
      pos_ += n;
      return n;
    }
  }
  *is_nul = IsNulChar(info_, pos_, n);
  pos_ += n;
  return n;
}

}  // namespace nls

uint16_t NlsCharBytes(const NlsInfo* info, const char* p, uint32_t avail) {
  if (info == nullptr || p == nullptr || avail == 0) return 1;
  nls::CharWalker walker(info, p, avail);
  bool is_nul = false;
  const uint32_t n = walker.Next(&is_nul);
  return static_cast<uint16_t>(n == 0 ? 1 : n);
}

[[nodiscard]] STATUS NlsStringBytes(const NlsInfo* info, const char* text, uint32_t len, uint32_t chars,
                      uint32_t* bytes) {
  if (info == nullptr || bytes == nullptr || (text == nullptr && len != 0)) {
    return ERR_BAD_ARGUMENT;
  }
  nls::CharWalker walker(info, text, len);
  uint32_t total = 0;
  uint32_t counted = 0;
  for (;;) {
    const uint32_t before = walker.Offset();
    bool is_nul = false;
    if (walker.Next(&is_nul) == 0) {  // the end; shifts left over belong to the text
      total = walker.Offset();
      break;
    }
    if (is_nul || counted == chars) {
      total = before;
      break;
    }
    ++counted;
  }
  *bytes = total;
  return NOERROR;
}

[[nodiscard]] STATUS NlsStringChars(const NlsInfo* info, const char* text, uint32_t bytes, uint32_t* chars) {
  if (info == nullptr || chars == nullptr || (text == nullptr && bytes != 0)) {
    return ERR_BAD_ARGUMENT;
  }
  nls::CharWalker walker(info, text, bytes);
  uint32_t count = 0;
  bool is_nul = false;
  while (walker.Next(&is_nul) != 0) ++count;
  *chars = count;
  return NOERROR;
}

namespace {

// LMBCS holds a character outside the basic plane as two UTF-16 units of
// the Unicode group, a high and a low surrogate: the pair is one character.
// A unit is the group byte and its two bytes, high first; a unit whose low
// byte is zero is written as kZeroLowByte and its high byte.
constexpr uint8_t kUnicodeGroup = 0x14;
constexpr uint8_t kZeroLowByte = 0xF6;

bool IsSurrogateUnit(std::string_view text, size_t at, uint8_t first, uint8_t last) {
  if (text.size() - at < 3 || static_cast<uint8_t>(text[at]) != kUnicodeGroup) return false;
  const auto second = static_cast<uint8_t>(text[at + 1]);
  const uint8_t high_byte = second == kZeroLowByte ? static_cast<uint8_t>(text[at + 2]) : second;
  return high_byte >= first && high_byte <= last;
}

bool SplitsASurrogatePair(std::string_view text, size_t unit_start, size_t end) {
  return end == unit_start + 3 && end < text.size() && IsSurrogateUnit(text, unit_start, 0xD8, 0xDB) &&
         IsSurrogateUnit(text, end, 0xDC, 0xDF);
}

}  // namespace

size_t WholeCharacterLength(const NlsInfo* set, std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  if (set == nullptr) return limit;
  nls::CharWalker walker(set, text.data(), static_cast<uint32_t>(text.size()));
  size_t whole = 0;
  size_t last_start = 0;
  bool is_nul = false;
  while (walker.Next(&is_nul) != 0 && walker.Offset() <= limit) {
    last_start = whole;
    whole = walker.Offset();
  }
  if (set->kind == CharsetKind::kLmbcs && SplitsASurrogatePair(text, last_start, whole)) return last_start;
  return whole;
}

size_t WholeCharacterLength(uint16_t charset, std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  if (charset == CS_UTF8) {
    size_t end = limit;
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
    return end;
  }
  if (charset == CS_LMBCS) return WholeCharacterLength(NlsProcessInfo(), text, limit);
  NlsInfo* set = nullptr;
  if (NlsLoad(charset, &set) != NOERROR) return limit;
  const size_t whole = WholeCharacterLength(set, text, limit);
  NlsUnload(set);
  return whole;
}

}  // namespace plat
