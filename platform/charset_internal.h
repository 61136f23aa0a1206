// Internals of the character-set services (not part of the API).
#pragma once
#include <unicode/ucnv.h>

#include <cstdint>

#include "platform/charset.h"

namespace plat {

enum class CharsetKind { kLmbcs, kUtf8, kUtf16Le, kSingleByte, kIcu };

struct NlsInfo {
  uint16_t charset;
  const char* icu_name;
  CharsetKind kind;
};

namespace nls {

// A converter for the name, owned by the calling thread and kept open for
// its lifetime; "?" replaces characters the set cannot hold. nullptr when
// ICU has no such converter.
UConverter* ThreadConverter(const char* icu_name);

// Bytes of the LMBCS character that starts with `lead` (before bounding).
int LmbcsCharLength(uint8_t lead);

// Walks the characters of a text in one set, keeping the converter state of
// stateful sets (ISO-2022, UTF-7) from one character to the next.
class CharWalker {
 public:
  CharWalker(const NlsInfo* info, const char* text, uint32_t len);
  // Bytes of the next character (0 at the end); *is_nul tells a NUL character.
  uint32_t Next(bool* is_nul);
  uint32_t Offset() const { return static_cast<uint32_t>(pos_ - start_); }

 private:
  const NlsInfo* info_;
  const char* start_;
  const char* pos_;
  const char* end_;
  UConverter* conv_ = nullptr;
};

}  // namespace nls
}  // namespace plat
