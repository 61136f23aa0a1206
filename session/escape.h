// Escaping of texts written into JSON string values and HTML.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

inline constexpr uint16_t kShortEscapeLimit = 159;  // characters EscapeJSONStringShort produces

// Escapes a text in place, producing at most 159 characters (the text's
// buffer must hold 160 bytes). Returns 1 when the whole text was escaped,
// 0 when it was cut (or is null or empty: 1).
int EscapeJSONStringShort(char* text);
// Escapes a text in place within a buffer of `size` bytes; no escape is cut.
// Returns 1 when the whole text was escaped, 0 when it was cut.
int EscapeJSONStringInPlace(char* text, uint16_t size);
// The text escaped for a JSON string value, whatever its length; like the
// in-place escapers it ends at the text's first zero byte.
std::string JSONEscaped(std::string_view text);
// Writes the escaped text to an open file (no quotes around it).
void WriteJSONStringToFile(const char* text, FILE* file);
// Escapes "<", ">", "&", double quote and apostrophe in place within a buffer
// of `size` bytes; no entity is cut. Returns the text.
char* EscapeHTMLInPlace(char* text, uint16_t size);
