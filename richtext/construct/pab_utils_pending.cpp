// Paragraph-definition utilities.
#include "richtext/construct/pab_utils.h"

uint16_t AdjustParagraphDefinition(CDPABDEFEXT*, CDPABDEFEXT*, uint16_t, uint16_t, uint16_t, uint16_t,
                                   uint16_t, uint16_t, uint32_t, uint32_t, int32_t, int32_t, int32_t,
                                   int32_t, uint32_t*, uint32_t, uint32_t) {
  // not built yet: applying a paragraph string to a definition (changes nothing)
  return 0;
}

int ParagraphDefinitionsMatch(const CDPABDEFEXT*, const CDPABDEFEXT*, uint32_t, uint32_t, const uint32_t*) {
  // not built yet: testing a definition against a match string (every definition agrees)
  return 1;
}
