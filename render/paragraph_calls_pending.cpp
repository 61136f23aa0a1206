// Paragraph tests of the paragraph renderer.
#include "render/paragraph_calls.h"

int IsBlankText(const char* text, uint16_t length) {
  // not built yet: the paragraph renderer's blank test (every text counts as not blank)
  return text == nullptr || length == 0;
}

int IsEmptyParagraph(cdrecord_info* record) {
  // not built yet: the paragraph renderer's empty-paragraph test (no paragraph counts as empty)
  return record == nullptr;
}
