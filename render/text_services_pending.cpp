// Text services of the renderer.
#include "render/text_services.h"

#include <cstring>

plat::STATUS TranslateTextToCharset(RAZAviZiredod* /*session*/, const char* text,
                                    uint32_t length, char* dest, uint32_t* out_length,
                                    uint16_t /*mode*/) {
  // not built yet: the renderer's output character set (copies the text as it is)
  const uint32_t copied = length < kTranslationCapacity ? length : kTranslationCapacity - 1;
  if (dest) {
    if (text && copied) std::memcpy(dest, text, copied);
    dest[copied] = '\0';
  }
  if (out_length) *out_length = dest ? copied : 0;
  return 0;
}

uint16_t PrepareHideWhenFormula(const char* /*field_name*/, uint16_t /*context_flags*/,
                                int /*reserved*/, char* /*formula*/, uint16_t length) {
  // not built yet: the rendered field's formula rewriting (changes nothing)
  return length;
}
