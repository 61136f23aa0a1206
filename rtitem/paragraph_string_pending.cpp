// Paragraph strings.
#include "KavelRTItem.h"

uint16_t KavelRTItem::ParseParagraphString(const char*, const char*, pabstring_info*) {
  // not built yet: the paragraph-string parser (changes nothing)
  return 0;
}
