// Loading character sets and translating text between LMBCS and other sets.
#include <unicode/ucnv.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/charset_internal.h"
#include "platform/status.h"

namespace plat {
namespace nls {
namespace {

// Loads character sets by number and translates text between LMBCS and another set through ICU,
// with UTF-16 as the middle step. NlsTranslate takes the direction from its flags, bypasses ICU
// where the bytes can stay as they are, and hands the text, converted or not, to Deliver, which
// cuts it to the caller's buffer. LmbcsToUtf8 and Utf8ToLmbcs share the same Convert step but
// return strings. Converters come from a cache kept for each thread.
constexpr const char* kLmbcsName = "LMBCS-1";

class ConverterCache {
 public:
  ~ConverterCache() {
    for (auto& entry : converters_) ucnv_close(entry.second);
  }
  UConverter* Get(const char* name) {
    // The std::less<> comparator lets the map be searched by string_view, so a hit builds no
    // temporary string.
    auto it = converters_.find(std::string_view(name));
    if (it != converters_.end()) return it->second;
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(name, &err);
    if (U_FAILURE(err)) return nullptr;
    // Characters the target set lacks come out as a question mark in place of ICU's default
    // substitute.
    static const UChar kQuestionMark[] = {u'?'};
    err = U_ZERO_ERROR;
    ucnv_setSubstString(conv, kQuestionMark, 1, &err);
    converters_.emplace(name, conv);
    return conv;
  }

 private:
  std::map<std::string, UConverter*, std::less<>> converters_;
};

}  // namespace

// The cache keeps ownership and closes its converters when the thread ends, so callers must
// neither close the result nor pass it to another thread. An ICU converter holds conversion state
// and cannot serve two threads at once.
UConverter* ThreadConverter(const char* icu_name) {
  thread_local ConverterCache cache;
  return cache.Get(icu_name);
}

}  // namespace nls

namespace {

CharsetKind KindOf(uint16_t charset, UConverter* conv) {
  if (std::strcmp(CharsetIcuName(charset), "LMBCS-1") == 0) return CharsetKind::kLmbcs;
  switch (ucnv_getType(conv)) {
    case UCNV_UTF8: return CharsetKind::kUtf8;
    case UCNV_UTF16_LittleEndian: return CharsetKind::kUtf16Le;
    default: break;
  }
  if (ucnv_getMaxCharSize(conv) == 1) return CharsetKind::kSingleByte;
  return CharsetKind::kIcu;
}

NlsInfo kProcessInfo{CS_LMBCS, "LMBCS-1", CharsetKind::kLmbcs};

// Converts whole text from one ICU set to another; false when ICU fails.
bool Convert(const char* from_name, const char* to_name, const char* in, uint32_t in_len,
             std::string* out) {
  if (in_len > 0x3FFFFFFFu) return false;  // beyond what ICU takes in one call
  UConverter* from = nls::ThreadConverter(from_name);
  UConverter* to = nls::ThreadConverter(to_name);
  if (from == nullptr || to == nullptr) return false;
  std::u16string units(static_cast<size_t>(in_len) + 16, u'\0');
  UErrorCode err = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(from, units.data(), static_cast<int32_t>(units.size()), in,
                            static_cast<int32_t>(in_len), &err);
  // On overflow ICU still returns the full length needed, so one retry with that size plus room
  // for a terminator is enough.
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    units.resize(static_cast<size_t>(n) + 1);
    err = U_ZERO_ERROR;
    n = ucnv_toUChars(from, units.data(), static_cast<int32_t>(units.size()), in,
                      static_cast<int32_t>(in_len), &err);
  }
  if (U_FAILURE(err)) return false;
  const int32_t unit_count = n;
  // Four bytes per UTF-16 unit is only a first guess; the overflow branch handles longer output,
  // and the final resize drops the unused tail.
  out->assign(static_cast<size_t>(unit_count) * 4 + 16, '\0');
  err = U_ZERO_ERROR;
  n = ucnv_fromUChars(to, out->data(), static_cast<int32_t>(out->size()), units.data(),
                      unit_count, &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    out->assign(static_cast<size_t>(n) + 1, '\0');
    err = U_ZERO_ERROR;
    n = ucnv_fromUChars(to, out->data(), static_cast<int32_t>(out->size()), units.data(),
                        unit_count, &err);
  }
  if (U_FAILURE(err)) return false;
  out->resize(static_cast<size_t>(n));
  return true;
}

// The longest prefix of `text` (in `info`'s set) that ends on a character
// boundary and holds at most `room` bytes.
uint32_t FitCharacters(const NlsInfo* info, const char* text, uint32_t len, uint32_t room) {
  if (len <= room) return len;
  nls::CharWalker walker(info, text, len);
  uint32_t fit = 0;
  bool is_nul = false;
  while (walker.Next(&is_nul) != 0 && walker.Offset() <= room) fit = walker.Offset();
  return fit;
}

// Copies as much as fits and reports the length without the terminator. `target` must describe the
// set the bytes are really in, since it decides both the character boundaries and the terminator's
// width.
[[nodiscard]] STATUS Deliver(const NlsInfo* target, const char* bytes, uint32_t len, char* out, uint32_t cap,
               bool terminate, uint32_t* out_len, STATUS status) {
  const uint32_t terminator = terminate ? (target->kind == CharsetKind::kUtf16Le ? 2 : 1) : 0;
  // The terminator's space is set aside first: a 10-byte UTF-16LE buffer leaves 8 for text, and a
  // buffer no larger than the terminator leaves none.
  const uint32_t room = cap > terminator ? cap - terminator : 0;
  const uint32_t fit = FitCharacters(target, bytes, len, room);
  if (fit > 0) std::memcpy(out, bytes, fit);
  if (terminate && cap > 0) {
    // A buffer smaller than the terminator gets only the zero bytes it can hold, such as one byte
    // for UTF-16LE with a capacity of 1.
    std::memset(out + fit, 0, cap - fit < terminator ? cap - fit : terminator);
  }
  *out_len = fit;
  // An error passed in takes precedence over truncation.
  if (fit < len && status == NOERROR) return ERR_TRUNCATED;
  return status;
}

// A 7-bit byte that LMBCS reads as itself (see IsSharedAscii); the
// printable bytes, most of any text, are found by one comparison.
bool IsSharedAsciiByte(unsigned char c) {
  // The cast makes smaller values wrap to large ones, so one comparison covers 0x20 to 0x7F: 'A'
  // gives 0x21 and passes, 0x1F gives 0xFF and fails.
  return uint8_t(c - 0x20) < 0x60 || c == 0 || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

bool IsSharedAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (!IsSharedAsciiByte(c)) return false;
  }
  return true;
}

bool IsSharedAsciiWithoutZeros(std::string_view text) {
  for (unsigned char c : text) {
    if (uint8_t(c - 0x20) >= 0x60 && (c == 0 || !IsSharedAsciiByte(c))) return false;
  }
  return true;
}

[[nodiscard]] STATUS NlsLoad(uint16_t charset, NlsInfo** info) {
  if (info == nullptr) return ERR_BAD_ARGUMENT;
  *info = nullptr;
  const char* name = CharsetIcuName(charset);
  if (*name == '\0') return ERR_CHARSET;
  // Opening the converter now shows that ICU has the set and gives KindOf something to inspect.
  UConverter* conv = nls::ThreadConverter(name);
  if (conv == nullptr) return ERR_CHARSET;
  *info = new NlsInfo{charset, name, KindOf(charset, conv)};
  return NOERROR;
}

void NlsUnload(NlsInfo* info) {
  // The process entry is a static object that NlsProcessInfo hands out, so it must not reach
  // delete.
  if (info != &kProcessInfo) delete info;
}

NlsInfo* NlsProcessInfo() { return &kProcessInfo; }

uint16_t NlsCharsetOf(const NlsInfo* info) { return info ? info->charset : 0; }

[[nodiscard]] STATUS NlsTranslate(const char* in, uint32_t in_len, char* out, uint32_t* out_len, uint16_t flags,
                    NlsInfo* info) {
  if (out_len == nullptr || (out == nullptr && *out_len != 0) || (in == nullptr && in_len != 0)) {
    return ERR_BAD_ARGUMENT;
  }
  const bool terminate = (flags & XLATE_NO_NULL_TERMINATE) == 0;
  const bool from_lmbcs = (flags & XLATE_SOURCE_IS_LMBCS) != 0;
  const bool to_lmbcs = (flags & XLATE_TARGET_IS_LMBCS) != 0;
  // out_len carries the buffer's capacity in and the text length out, so it is read before Deliver
  // overwrites it.
  const uint32_t cap = *out_len;
  const NlsInfo* target = from_lmbcs ? info : &kProcessInfo;
  // Setting both direction flags or neither names no single direction. The text is still copied,
  // but the status is an error.
  if (info == nullptr || from_lmbcs == to_lmbcs) {
    // Nothing to translate with: the text goes through as it is.
    const NlsInfo* source = to_lmbcs && info ? info : &kProcessInfo;
    return Deliver(source, in, in_len, out, cap, terminate, out_len,
                   info == nullptr ? ERR_CHARSET : ERR_BAD_ARGUMENT);
  }
  const char* from_name = from_lmbcs ? kProcessInfo.icu_name : info->icu_name;
  const char* to_name = from_lmbcs ? info->icu_name : kProcessInfo.icu_name;
  if (std::strcmp(from_name, to_name) == 0) {
    return Deliver(target, in, in_len, out, cap, terminate, out_len, NOERROR);
  }
  // The shortcut is limited to sets known to store these characters as the same single bytes;
  // UTF-16, for one, does not.
  const bool plain_pair = info->kind == CharsetKind::kUtf8 || info->kind == CharsetKind::kLmbcs;
  if (plain_pair && IsSharedAscii(std::string_view(in, in_len))) {
    return Deliver(target, in, in_len, out, cap, terminate, out_len, NOERROR);
  }
  std::string converted;
  if (!Convert(from_name, to_name, in, in_len, &converted)) {
    // The fallback text is still in the source set, so its boundaries and terminator must follow
    // that set, not the target.
    const NlsInfo* source = from_lmbcs ? &kProcessInfo : info;
    return Deliver(source, in, in_len, out, cap, terminate, out_len, ERR_CHARSET);
  }
  return Deliver(target, converted.data(), static_cast<uint32_t>(converted.size()), out, cap,
                 terminate, out_len, NOERROR);
}

std::string LmbcsToUtf8(std::string_view lmbcs) {
  if (IsSharedAscii(lmbcs)) return std::string(lmbcs);
  std::string out;
  if (!Convert(kProcessInfo.icu_name, "UTF-8", lmbcs.data(), static_cast<uint32_t>(lmbcs.size()),
               &out)) {
    // When ICU fails the input comes back unchanged, so the result may still be LMBCS; Utf8ToLmbcs
    // mirrors this with UTF-8.
    return std::string(lmbcs);
  }
  return out;
}

std::string Utf8ToLmbcs(std::string_view utf8) {
  if (IsSharedAscii(utf8)) return std::string(utf8);
  std::string out;
  if (!Convert("UTF-8", kProcessInfo.icu_name, utf8.data(), static_cast<uint32_t>(utf8.size()),
               &out)) {
    return std::string(utf8);
  }
  return out;
}

}  // namespace plat
