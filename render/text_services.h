// Text services of the renderer that other parts of the library call: text
// into the output character set, and formulas prepared for evaluation on a
// rendered field.
#pragma once
#include <cstdint>

#include "platform/types.h"

class RAZAviZiredod;

inline constexpr uint32_t kTranslationCapacity = 65342;  // the destination's room

// Converts LMBCS text into the session's output character set in dest (room
// for kTranslationCapacity bytes); characters the set lacks are copied. Mode
// 1 turns line ends into "\n", 2 into "\r\n", 4 zero bytes into blanks.
plat::STATUS TranslateTextToCharset(RAZAviZiredod* session, const char* text, uint32_t length,
                                    char* dest, uint32_t* out_length, uint16_t mode);

// Rewrites a formula in place before it is evaluated for a field (the
// document-state functions by the context flags, the field's own name and
// value); returns the new length.
uint16_t PrepareHideWhenFormula(const char* field_name, uint16_t context_flags, int reserved,
                                char* formula, uint16_t length);
