// Texts of the title and category pass: computed values as text, and a text
// finished for a 64-byte title or category field.
#pragma once
#include <cstdint>

#include "platform/formula.h"
#include "platform/types.h"

class RAZAviZiredod;

inline constexpr uint32_t kTitleFieldSize = 64;  // title and category fields, terminator included
inline constexpr uint32_t kTitleMaxLength = 62;  // characters a finished text keeps

// Evaluates the running computation on the note into dest as text: a text
// without its outer NULs (inner ones as blanks), times in the ISO form
// `iso_form` (else the platform's text), otherwise as FormulaResultText
// writes it. A failed evaluation or an error result gives an empty text.
uint32_t EvaluateToText(plat::FORMULAHANDLE compute, plat::NOTEHANDLE note, uint16_t iso_form,
                        char* dest, uint32_t size);

// Shortens an escaped text in place to at most kTitleMaxLength characters,
// from the end: a ";" that closes an entity ("&name;", "&#123;") goes with
// the whole entity; any other character goes alone. The new length.
uint32_t TrimEscapedText(char* text, uint32_t length);

// Cuts the raw text at 63 bytes of whole characters, escapes it for HTML (or, with
// `translate`, converts it into the output character set) in the session's
// first scratch text, trims it (a translated text by whole characters of the
// output set) and copies it into field (kTitleFieldSize
// bytes).
void FinishTitleText(RAZAviZiredod* session, const char* raw, int translate, char* field);
