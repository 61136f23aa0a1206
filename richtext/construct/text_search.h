// Wildcard text search over multibyte text.
#pragma once
#include <cstdint>

// Offset of the first match of the pattern in the text under the switches,
// negative when there is none (or text or pattern is empty); the match's
// length goes to *match_length.
int32_t FindTextPattern(const char* text, uint32_t text_length, const char* pattern,
                        uint32_t pattern_length, int wildcards, int case_sensitive,
                        int accent_sensitive, int word_boundaries, int regular_expression,
                        uint32_t* match_length, const void* charset_data);
