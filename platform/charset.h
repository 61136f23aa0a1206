// Character sets. LMBCS is the platform's internal set; translation runs
// through ICU converters chosen by the platform's character-set numbers.
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include "platform/types.h"

namespace plat {

enum : uint16_t {
  CS_LMBCS = 256,
  CS_UTF8 = 171,
  CS_UNICODE = 160,  // UTF-16, low byte first
  CS_LATIN1 = 32,
  CS_ASCII = 31,
};

// Translation flags.
enum : uint16_t {
  XLATE_TARGET_IS_LMBCS = 0x0008,   // source is in the info's set, target LMBCS
  XLATE_SOURCE_IS_LMBCS = 0x0010,   // source LMBCS, target in the info's set
  XLATE_NO_NULL_TERMINATE = 0x0080, // do not terminate the output
};

struct NlsInfo;  // a loaded character set (a converter)

[[nodiscard]] STATUS NlsLoad(uint16_t charset, NlsInfo** info);   // ERR_CHARSET when unknown
void NlsUnload(NlsInfo* info);
NlsInfo* NlsProcessInfo();  // the process's own set (LMBCS); never unloaded
uint16_t NlsCharsetOf(const NlsInfo* info);

// Translates `in_len` bytes. *out_len: capacity in, bytes produced out. Output
// that does not fit is cut at a character boundary and ERR_TRUNCATED returned.
// Unless XLATE_NO_NULL_TERMINATE is given the output is terminated (two zero
// bytes for UTF-16), the terminator counting in the capacity but not in
// *out_len. Characters the target set cannot hold become "?"; bytes that are
// not valid in the source set become U+FFFD. When the text cannot be
// translated (no info: ERR_CHARSET; not exactly one direction flag:
// ERR_BAD_ARGUMENT; a converter failure: ERR_CHARSET) it is copied unchanged
// under the same rules and that status returned.
[[nodiscard]] STATUS NlsTranslate(const char* in, uint32_t in_len, char* out, uint32_t* out_len,
                    uint16_t flags, NlsInfo* info);
// Bytes of the character at p in the info's set (at least 1; avail bytes readable).
uint16_t NlsCharBytes(const NlsInfo* info, const char* p, uint32_t avail);
// Bytes that `chars` characters take (stops at len and before a NUL
// character); characters in `bytes` bytes (NUL characters count). Stateful
// sets (ISO-2022, UTF-7) are walked with their shift state; a character cut
// off at the end counts as one.
[[nodiscard]] STATUS NlsStringBytes(const NlsInfo* info, const char* text, uint32_t len, uint32_t chars,
                      uint32_t* bytes);
[[nodiscard]] STATUS NlsStringChars(const NlsInfo* info, const char* text, uint32_t bytes, uint32_t* chars);
// How many of the text's first bytes, at most `limit`, hold whole characters
// of the set: the whole text when it fits, else the longest start that ends
// between two characters (0 when the first character does not fit). The set
// is a loaded one, or a number: CS_LMBCS is the process's own set, CS_UTF8
// is read by its byte patterns (a cut in a character moves back to its
// start; 0 when only continuation bytes come before it), any other number is
// loaded for the call (an unknown one cuts at `limit`).
size_t WholeCharacterLength(const NlsInfo* set, std::string_view text, size_t limit);
size_t WholeCharacterLength(uint16_t charset, std::string_view text, size_t limit);
// Whether the character at p (avail bytes readable) is a letter or a digit
// of any script; false for an empty or invalid character.
bool NlsIsAlnum(const NlsInfo* info, const char* p, uint32_t avail);

// Whether every byte of the text is the same character in LMBCS as in
// UTF-8: 7-bit bytes other than the control bytes that LMBCS reads as group
// bytes (NUL, tab, line feed and carriage return stay themselves). Such text
// translates between the two sets unchanged.
bool IsSharedAscii(std::string_view text);
// The same without zero bytes: text that a measuring of its length would
// read whole.
bool IsSharedAsciiWithoutZeros(std::string_view text);

// Conveniences over NlsTranslate with UTF-8.
std::string LmbcsToUtf8(std::string_view lmbcs);
std::string Utf8ToLmbcs(std::string_view utf8);
// The ICU converter name used for a character-set number ("" when none).
const char* CharsetIcuName(uint16_t charset);
// Every character-set number that has a converter.
std::vector<uint16_t> KnownCharsets();

}  // namespace plat
