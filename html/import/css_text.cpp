// Scanning style-sheet text: blanks, and the statements of at-rules.
#include "html/import/css_rules.h"

uint32_t SkipCssBlanks(uint32_t position, const char* text, uint32_t length) {
  if (!text) return position;
  while (position < length && (text[position] == ' ' || text[position] == '\n')) ++position;
  return position;
}

// Nested blocks (a @media block holds rules with blocks of their own) are
// counted, so the statement ends with the brace that closes its own block.
uint32_t SkipCssStatement(uint32_t position, const char* text, uint32_t length) {
  if (!text || position >= length) return length;
  uint32_t depth = 0;
  for (uint32_t at = position + 1; at < length; ++at) {
    const char c = text[at];
    if (c == ';' && depth == 0) return at + 1;
    if (c == '{') ++depth;
    if (c == '}' && depth > 0 && --depth == 0) return at + 1;
  }
  return length;
}
