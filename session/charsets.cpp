// Character-set names and translation through the platform's converters.
#include "session/charsets.h"

#include <cstring>
#include <string>
#include <string_view>

#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "platform/status.h"
#include "session/globals.h"
#include "session/text_nocase.h"

namespace {

struct CharsetRow {
  uint16_t id;
  const char* names[8];
};

// Rows are searched in order; the first row that holds the name wins.
constexpr CharsetRow kCharsets[] = {
    {171, {"UTF-8", "UTF8"}},
    {32, {"ISO-8859-1", "ISO88591", "latin1", "iso-ir-100", "ISO_8859-1", "l1", "IBM819",
          "ISOLatin1"}},
    {31, {"US-ASCII", "ASCII", "US", "iso-ir-6", "ISO646", "ISO646-US", "IBM367"}},
    {170, {"UTF-7", "UTF7"}},
    {3299, {"BASE64"}},
    {3303, {"EUC-KR", "ISO-2022-KR", "EUCK", "ISOKR", "KS_C_5601-1987", "KS_C_5601"}},
    {23, {"EUC"}},
    {25, {"TCA"}},
    {26, {"BIG5"}},
    {27, {"GBK", "GB", "GB2312", "GB18030"}},
    {28, {"NECESJIS"}},
    {33, {"ISO88592"}},
    {34, {"ISO88593"}},
    {35, {"ISO88594"}},
    {36, {"ISO88595"}},
    {37, {"ISO88596"}},
    {38, {"ISO88597"}},
    {38, {"IBMCP813"}},
    {39, {"ISO88598"}},
    {40, {"iso-8859-9", "ISO88599"}},
    {64, {"IBMCP37"}},
    {82, {"ANSI"}},
    {144, {"THAI"}},
    {160, {"UNICODE"}},
    {160, {"ISO10646"}},
    {256, {"LMBCS10"}},
    {257, {"LMBCS11"}},
    {258, {"LMBCS12"}},
    {256, {"LMBCS"}},
    {2816, {"T61"}},
    {2817, {"T50"}},
    {2832, {"ASN1"}},
    {3072, {"IBMCP856"}},
    {3275, {"EACC"}},
    {3276, {"ISO-2022-JP", "ISO2022JP"}},
    {3277, {"JIS"}},
    {3278, {"CCCII"}},
    {3299, {"BASE64"}},
    {3300, {"JIS2"}},
    {3301, {"EUCJ"}},
    {3302, {"EUCT"}},
    {3304, {"EUCC"}},
    {3305, {"IA5JIS"}},
    {3306, {"IBMCP921"}},
    {3307, {"IBMCP922"}},
    {3308, {"KOI8"}},
    {85, {"windows-1255"}},
    {3309, {"IBMCP720"}},
    {3310, {"IBMCP1258"}},
    {3311, {"ISO885910"}},
    {3312, {"JP1TEXT"}},
    {3313, {"VIQRI"}},
    {3314, {"VISCII"}},
    {3315, {"VISCII1"}},
    {3316, {"VISCII2"}},
    {3338, {"VISCII3"}},
    {3338, {"TCVN3"}},
    {3356, {"ISO88598i"}},
    {3357, {"ISO88598e"}},
    {3358, {"ISCII"}},
    {0, {nullptr}},
};
constexpr int kMaxRows = 100;

bool RowHasName(const CharsetRow& row, const char* name) {
  for (const char* candidate : row.names) {
    if (!candidate) return false;
    if (CompareAsciiNoCase(candidate, name) == 0) return true;
  }
  return false;
}

uint16_t CodePageFallback(const char* name, uint16_t default_id) {
  if (std::strlen(name) <= 3) return default_id;
  if (std::strstr(name, "1252")) return 82;
  if (std::strstr(name, "1251")) return 81;
  if (std::strstr(name, "1250")) return 80;
  return default_id;
}

// Copies the text as it is, cut to size - 1 bytes between two characters
// of its set (at a byte when its set is not known).
uint16_t CopyUnchanged(const char* text, size_t length, char* dest, uint16_t size, const plat::NlsInfo* set) {
  const size_t limit = size_t(size - 1);
  const size_t n = length <= limit ? length
                   : set          ? plat::WholeCharacterLength(set, std::string_view(text, length), limit)
                                  : limit;
  std::memmove(dest, text, n);
  dest[n] = '\0';
  return uint16_t(n);
}

// UTF-8 text of 7-bit bytes that LMBCS reads as themselves, with no zero
// byte (measuring stops at one), is its own LMBCS: when it fits whole in the
// size - 1 bytes the conversion keeps, the measuring and the conversion
// would give it back as it is.
bool TranslatesUnchanged(const char* text, uint32_t length, uint16_t size, uint16_t charset) {
  return charset == plat::CS_UTF8 && length > 0 && uint32_t(size) >= length + 1 &&
         plat::IsSharedAsciiWithoutZeros(std::string_view(text, length));
}

// A converter for a character set, released when it goes out of scope.
class Converter {
 public:
  explicit Converter(uint16_t charset) {
    if (plat::NlsLoad(charset, &info_) != 0) info_ = nullptr;
  }
  ~Converter() {
    if (info_) plat::NlsUnload(info_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  plat::NlsInfo* get() const { return info_; }

 private:
  plat::NlsInfo* info_ = nullptr;
};

// Converts `length` bytes into dest (size - 1 bytes of room) and terminates;
// false when the converter fails (output that does not fit is cut).
bool Convert(const char* text, uint32_t length, char* dest, uint16_t size, uint16_t flags,
             plat::NlsInfo* converter, uint16_t* out_length) {
  uint32_t produced = uint32_t(size - 1);
  const plat::STATUS status = plat::NlsTranslate(text, length, dest, &produced, flags, converter);
  if (status != 0 && status != plat::ERR_TRUNCATED) return false;
  if (produced > uint32_t(size - 1)) produced = uint32_t(size - 1);
  dest[produced] = '\0';
  *out_length = uint16_t(produced);
  return true;
}

}  // namespace

uint16_t CharsetNameToID(const char* name, uint16_t default_id) {
  if (!name || !*name) return default_id;
  for (int i = 0; i < kMaxRows && kCharsets[i].names[0]; ++i) {
    if (RowHasName(kCharsets[i], name)) return kCharsets[i].id;
  }
  return CodePageFallback(name, default_id);
}

uint16_t TranslateFromLMBCS(RAZAviZiredod* session, const char* text, uint16_t length,
                            char* dest, uint16_t size, uint16_t charset) {
  if (!dest || size == 0) return 0;
  if (!text) return CopyUnchanged("", 0, dest, size, nullptr);
  const bool whole = length == kWholeText;
  const size_t available = whole ? std::strlen(text) : length;
  // Zero bytes at the end are dropped before measuring: measuring stops at
  // the first one, and a length that counts the terminator is common.
  size_t significant = available;
  while (significant && text[significant - 1] == '\0') --significant;
  Converter converter(charset);
  uint32_t measured = 0;
  const plat::STATUS measure =
      plat::NlsStringBytes(ProcessCharsetInfo(session), text, uint32_t(significant),
                           uint32_t(significant), &measured);
  if (!converter.get() || measure != 0 || measured < significant) {
    return CopyUnchanged(text, available, dest, size, ProcessCharsetInfo(session));
  }
  // Text beyond the room is left out by whole characters: a character cut
  // in two would come out as a character that is not in the text.
  size_t n = plat::WholeCharacterLength(ProcessCharsetInfo(session), std::string_view(text, significant), size - 1);
  while (n && text[n - 1] == '\0') --n;
  uint16_t out = 0;
  if (!Convert(text, uint32_t(n), dest, size,
               plat::XLATE_SOURCE_IS_LMBCS | plat::XLATE_NO_NULL_TERMINATE, converter.get(),
               &out)) {
    return CopyUnchanged(text, available, dest, size, ProcessCharsetInfo(session));
  }
  return out;
}

uint16_t TranslateToLMBCS(void* /*unused*/, const char* text, uint16_t length, char* dest,
                          uint16_t size, uint16_t charset) {
  if (!dest || size == 0) return 0;
  if (!text) return CopyUnchanged("", 0, dest, size, nullptr);
  // A whole text is read up to its terminator, also when it is copied
  // unchanged.
  const uint32_t available = length == kWholeText ? uint32_t(strnlen(text, kWholeText)) : length;
  if (TranslatesUnchanged(text, available, size, charset)) return CopyUnchanged(text, available, dest, size, nullptr);
  Converter converter(charset);
  uint32_t measured = 0;
  if (!converter.get() ||
      plat::NlsStringBytes(converter.get(), text, available, available, &measured) != 0 ||
      measured == 0) {
    return CopyUnchanged(text, available, dest, size, converter.get());
  }
  // The whole text is translated: the output, not the input, is what must
  // fit, and the translation cuts it at a character. It is terminated here.
  uint16_t out = 0;
  if (!Convert(text, measured, dest, size, plat::XLATE_TARGET_IS_LMBCS | plat::XLATE_NO_NULL_TERMINATE,
               converter.get(), &out)) {
    return CopyUnchanged(text, available, dest, size, converter.get());
  }
  return out;
}

std::string FirstCharacters(std::string text, uint32_t characters) {
  uint32_t bytes = 0;
  if (plat::NlsStringBytes(plat::NlsProcessInfo(), text.data(), uint32_t(text.size()), characters, &bytes) == 0 &&
      bytes < text.size()) {
    text.resize(bytes);
  }
  return text;
}

plat::NlsInfo* ProcessCharsetInfo(RAZAviZiredod* session) {
  if (session && session->Globals && session->Globals->charset_info) {
    return session->Globals->charset_info;
  }
  return plat::NlsProcessInfo();
}
