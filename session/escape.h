// Escaping of texts written into JSON string values and HTML. The texts are
// Notes multibyte text unless said otherwise: a multibyte character passes
// unchanged whatever its bytes; a control character (a byte below 32 that
// stands alone, or the set's control group) is escaped.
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
// The character set of a text to escape: Notes multibyte text, or text
// already translated for output (UTF-8, or a set of single bytes), escaped
// byte by byte.
enum class EscapeSet { kNotes, kUtf8 };

// Escapes a text in place within a buffer of `size` bytes; no escape and no
// character is cut. Returns 1 when the whole text was escaped, 0 when it was
// cut.
int EscapeJSONStringInPlace(char* text, uint16_t size, EscapeSet set = EscapeSet::kNotes);

// The text escaped for a JSON string value, whatever its length; like the
// in-place escapers it ends at the text's first zero byte.
std::string JSONEscaped(std::string_view text, EscapeSet set = EscapeSet::kNotes);
// Writes the escaped text to an open file (no quotes around it).
void WriteJSONStringToFile(const char* text, FILE* file);
// Escapes "<", ">", "&", double quote and apostrophe in place within a buffer
// of `size` bytes; no entity is cut. Returns the text.
char* EscapeHTMLInPlace(char* text, uint16_t size);
