// Formulas of the iteration export: chunk-property calls and item
// references put into texts, selection formulas, view formulas, and the
// words a JSON member name may not be.
#pragma once
#include <cstdint>
#include <string>

#include "platform/formula.h"
#include "platform/types.h"

class RAZAviZiredod;
class KavelRTChunk;

// Puts the values of "@ChunkStr(name)" and "@ChunkNum(name)" calls in their
// place; the text stays shorter than the capacity. The new length.
uint16_t ReplaceChunkFunctions(RAZAviZiredod* session, KavelRTChunk* chunk, plat::NOTEHANDLE note, char* text,
                               uint16_t capacity, uint16_t format, int plain_text);
// A value escaped for a template text: line ends and zero bytes as "<br>"
// (or "\\n" for plain text), tabs "\\t", quotes, slashes and backslashes
// behind a backslash, the control characters 1 to 8, 12 and 13 dropped. A
// character of several bytes (Notes characters) is one piece, kept whole;
// whole pieces only, at most `room` bytes in all.
std::string EscapedForTemplate(const std::string& value, size_t room, int plain_text);
// Puts the note's items in place of "$$Name" references. The new length.
uint16_t ReplaceItemReferences(RAZAviZiredod* session, plat::NOTEHANDLE note, char* text, uint16_t capacity,
                               uint16_t format, int plain_text);
// 1 when the formula (substituted, at most 255 characters) is true on the note.
int EvaluateSelectionFormula(RAZAviZiredod* session, KavelRTChunk* chunk, plat::NOTEHANDLE note,
                             const char* formula, uint16_t format, int plain_text, uint16_t charset);
int EvaluateCompiledSelection(RAZAviZiredod* session, plat::NOTEHANDLE note, plat::FORMULAHANDLE compute);
// The view's selection formula, compiled (or as text); 0, kStatusBadInput, kStatusWrongItemType,
// kStatusValueTooLarge or the failing status.
[[nodiscard]] plat::STATUS GetViewFormula(RAZAviZiredod* session, plat::DBHANDLE db, const char* view_name,
                                          char* buffer, uint16_t size, int as_text);
bool IsJavaScriptReservedWord(const char* name);
