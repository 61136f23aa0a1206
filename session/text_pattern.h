// Wildcard text search over multibyte text.
#pragma once
#include <cstdint>

#include "platform/types.h"

// Offset of the first match of the pattern in the text under the switches,
// negative when there is none (or text or pattern is empty, or the text has
// fewer characters than the pattern needs); the match's length goes to
// *match_length (may be null). Characters are taken whole: a match starts
// and ends on character boundaries of the character set (`charset_data`, a
// plat::NlsInfo; null: the process's set). With wildcards, '?' matches one
// character and the first '*' as few characters as possible.
int32_t FindTextPattern(const char* text, uint32_t text_length, const char* pattern,
                        uint32_t pattern_length, int wildcards, int case_sensitive,
                        int accent_sensitive, int word_boundaries, int regular_expression,
                        uint32_t* match_length, const void* charset_data);
