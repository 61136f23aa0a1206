// The arguments of one script request, read one after the other from its
// params and converted to what the called method needs. An argument may be
// {"@evaluate": "formula"}: the formula runs on the note and its result is
// read as the argument's text.
#pragma once
#include <cstdint>

#include "platform/types.h"

class RAZAviZiredod;
struct cJSON;

// How a string argument (UTF-8, as every script text) is handed on.
enum class arg_strings { kNotesCharset, kUtf8 };

// The text of the next argument in a new heap block (the caller gives it
// back with FreeArgText), or the default (empty when none); nullptr only
// without a work buffer. The work buffer holds the text on the way (cut at
// size - 1 bytes, before a character that does not fit). With a name, a
// params object is read by that member. A string comes in the Notes
// character set unless `strings` keeps it UTF-8; a formula's text comes as
// the formula gave it.
// With `too_long`, whether the argument was a formula whose value does not
// fit the work buffer (it then reads as the empty text).
char* GetArgText(RAZAviZiredod* session, plat::NOTEHANDLE note, cJSON** cursor, const char* name,
                 const char* default_text, uint16_t* length, char* buffer, uint16_t size,
                 arg_strings strings = arg_strings::kNotesCharset, bool* too_long = nullptr);
void FreeArgText(char** text);
// The next argument's text into the caller's destination (cut at size - 1
// bytes); its length. The cursor moves past the argument; without a name an
// array is entered down to its first value, with a name an object is read by
// that member. The default only when nothing is found.
uint16_t GetArgTextInto(RAZAviZiredod* session, plat::NOTEHANDLE note, cJSON** cursor, const char* name,
                        const char* default_text, char* destination, uint16_t size);

// The next argument as a truth value (1 or 0), a 16-bit word or a floating
// number; the default when it is missing or of another kind.
int32_t GetArgBoolean(RAZAviZiredod* session, plat::NOTEHANDLE note, cJSON** cursor, const char* name,
                      int32_t default_value);
uint16_t GetArgWord(RAZAviZiredod* session, plat::NOTEHANDLE note, cJSON** cursor, const char* name,
                    uint16_t default_value);
double GetArgNumber(RAZAviZiredod* session, plat::NOTEHANDLE note, cJSON** cursor, const char* name,
                    double default_value);

// A floating value truncated toward zero, held to the range of a 64-bit
// whole number (0 when it is not a number): a plain conversion of a value
// beyond the target's range is undefined.
[[nodiscard]] int64_t TruncatedWhole(double value);

// The next argument as a 32-bit whole number (signed or not; a floating
// value truncated toward zero) or a 16-bit one cut from the signed reading.
int32_t GetArgLong(RAZAviZiredod* session, plat::NOTEHANDLE note, cJSON** cursor, const char* name,
                   int32_t default_value);
uint32_t GetArgDword(RAZAviZiredod* session, plat::NOTEHANDLE note, cJSON** cursor, const char* name,
                     uint32_t default_value);
uint16_t GetArgNumberWord(RAZAviZiredod* session, plat::NOTEHANDLE note, cJSON** cursor, const char* name,
                          uint16_t default_value);
// The members of an array or object (0 when empty), 1 for any other item,
// 0 for none.
int CountArgItems(const cJSON* item);

// Whether the argument is a number or truth value (a text), or an array
// whose first element is one. The cursor does not move.
int ArgIsNumeric(const cJSON* item, const char* name);
int ArgIsText(const cJSON* item, const char* name);

// Evaluates the formula on the note; its result as text in the buffer: texts
// and text lists (joined by ";") in the session's output character set,
// numbers as "%g" (the first of a list), times in the ISO form. Nothing is
// written when the formula does not compile or evaluate, or its value does
// not fit the buffer; false for the last alone.
bool EvaluateArgFormula(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* formula, uint16_t length,
                        uint16_t* type, char* buffer, uint16_t size);

// Evaluates the formula on the note and leaves its raw value (without the
// type word) in the session's return area, its length in ReturnLength and
// its type where asked. 0; 257 for a missing session, note or formula; 1150
// for a value too long for the return area; else the platform's status.
[[nodiscard]] uint16_t EvaluateFormulaValue(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* formula,
                                            uint16_t length, uint16_t* type);
