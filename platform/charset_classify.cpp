// Classifying characters: letters and digits of any script.
#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include "platform/charset_internal.h"

namespace plat {

bool NlsIsAlnum(const NlsInfo* info, const char* p, uint32_t avail) {
  if (p == nullptr || avail == 0) return false;
  if (info == nullptr) info = NlsProcessInfo();
  const uint32_t length = NlsCharBytes(info, p, avail);
  // A single byte below 0x80 is ASCII in every set but UTF-16; in LMBCS the
  // bytes below 0x20 may also lead a longer character.
  const auto lead = static_cast<unsigned char>(p[0]);
  if (length == 1 && lead < 0x80 && info->kind != CharsetKind::kUtf16Le) {
    return (lead >= '0' && lead <= '9') || ((lead | 0x20) >= 'a' && (lead | 0x20) <= 'z');
  }
  UConverter* conv = nls::ThreadConverter(info->icu_name);
  if (conv == nullptr) return false;
  ucnv_resetToUnicode(conv);
  const char* source = p;
  UErrorCode err = U_ZERO_ERROR;
  const UChar32 c = ucnv_getNextUChar(conv, &source, p + length, &err);
  if (U_FAILURE(err) || c == 0xFFFD) return false;
  return u_isalnum(c) != 0;
}

}  // namespace plat
