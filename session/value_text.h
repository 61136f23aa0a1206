// Notes values as text: formula results, the display text of a form field,
// numbers appended to a number-list item, and "$FileData" written to a file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "format/statuses.h"
#include "platform/formula.h"
#include "platform/types.h"

class RAZAviZiredod;
struct cdrecord_info;

inline constexpr uint16_t kNumberListMax = 8167;       // numbers in one list item

// Evaluates a formula on the note and writes its result as text into text
// (`size` bytes, after what it holds when `append` is on). The formula comes
// from `computation` when one is given (left running), else from `formula`
// (compiled bytes when `compiled` is on, source text otherwise; a length of
// 0 means the terminated source text). Lists are joined by ";" ("];[" for
// text lists and time ranges when `list_separator` is on, "," for numbers);
// times use FormatISODateTime with `date_style`. With a result item name a
// text, number or number-list result is also set on the note (not saved).
// 0; 1028 for a missing note, buffer, size or formula; the compile or
// evaluation status; 1033 when the raw result does not fit (no text).
// With `list_entries`, a text list result's entries as written, one by one
// (the joined text cannot tell an entry's own separator from the join); left
// empty for any other result. With `cut`, whether the text written is less
// than the whole result (cut to the room; a list at an entry's end).
[[nodiscard]] plat::STATUS EvaluateFormulaToTextEx(RAZAviZiredod* session, plat::NOTEHANDLE note,
                                     const char* formula, uint16_t formula_length,
                                     plat::FORMULAHANDLE computation, uint16_t* result_type,
                                     char* text, uint32_t size, int append, uint16_t date_style,
                                     int compiled, uint16_t translation_mode, int list_separator,
                                     const char* result_item,
                                     std::vector<std::string>* list_entries = nullptr, bool* cut = nullptr);
[[nodiscard]] plat::STATUS EvaluateFormulaToText(RAZAviZiredod* session, plat::NOTEHANDLE note,
                                   const char* formula, uint16_t formula_length,
                                   plat::FORMULAHANDLE computation, uint16_t* result_type,
                                   char* text, uint32_t size, int append, uint16_t date_style,
                                   int compiled);

// The text of the note's first item of the name (list entries joined by
// `separator`), at most `limit` bytes that end between two characters of the
// platform's set; empty when the item is missing or holds no text.
std::string ItemTextWhole(plat::NOTEHANDLE note, const char* name, uint32_t limit, const char* separator = ";");
// The whole text of the note's first item of the name (list entries joined
// by `separator`), however long: the room doubles until the text fits, up to
// `most_room` bytes; empty when the item is missing or holds no text.
std::string ItemTextAll(plat::NOTEHANDLE note, const char* name, const char* separator,
                        uint32_t most_room = UINT32_MAX / 2);

// Where the texts of a computed result differ between their readers. The
// default is the plain form: a text as it is, times as the platform writes
// them.
struct valuetext_form {
  bool trim_nuls = false;       // a text loses its leading and trailing NULs; inner NULs become blanks
  bool iso_times = false;       // a time through FormatISODateTime in iso_style, when that gives a text
  bool iso_list_times = false;  // the single times of a time list as well
  uint16_t iso_style = 0;
};

// A computed result (its type, then the value with its type word) as one
// text: a text (as `form` says); a text list joined by ";"; a number, or the
// first number of a number list, with "%g"; a time (as `form` says, else the
// platform's text); the times of a time list (likewise), then its ranges
// ("lower - upper" in the platform's text), joined by ";"; any other type,
// or a value cut short, empty.
std::string FormulaResultText(uint16_t type, const uint8_t* value, uint32_t length,
                              const valuetext_form& form = {});
// The same into text (`size` bytes, cut to fit, terminated); the length.
uint32_t FormulaResultTextInto(uint16_t type, const uint8_t* value, uint32_t length, const valuetext_form& form,
                               char* text, uint32_t size);

// Evaluates the running computation on the note and writes its result as
// FormulaResultText gives it into text (`size` bytes, cut to fit,
// terminated). A failed evaluation leaves the empty text.
void EvaluateComputationText(plat::FORMULAHANDLE computation, plat::NOTEHANDLE note, char* text, uint32_t size);

// The display text of the field that the field definition record (0xFF8A
// layout, host order) defines, for the note: the note's item, or the result
// of the field's compiled default-value formula; at most 65,341 bytes, into
// `text` (empty on failure). `hide_when_flags` is the action context's
// hide-when flag word (bit 0: prepare the formula for the rendered field).
// With `store` on, a formula result is appended to the note as the field's
// item. 0, or 257 without a session or a field record (or with one whose
// parts overrun it).
[[nodiscard]] plat::STATUS FormatItemValue(RAZAviZiredod* session, uint16_t hide_when_flags, plat::NOTEHANDLE note,
                                         const cdrecord_info* field, const cdrecord_info* field_extension, int store,
                                         std::string* text);

// 1 when the word is one whole item of a field's value text as
// FormatItemValue gives it: an item parted by commas, or by the separator
// the field's entries are joined with; else 0.
int IsItemOfFieldValue(const cdrecord_info* field, const char* value, uint16_t value_length, const char* word,
                       uint16_t word_length);

// Appends a number to the note's number-list item (an item holding one
// number becomes a list); the list's ranges are kept as they stand, behind
// its single numbers. 0 (also when duplicates are not allowed and the
// number is already among the single numbers); 5051 for note 0; 546 without
// a name; 1095 when the list has no room for another number (at most
// kNumberListMax numbers, a range counting two); 1027 for a value cut short
// (the item stays as it was); 263; else the status of writing the item. An
// item of another type is replaced by a list of the one number.
[[nodiscard]] plat::STATUS AppendNumberToItem(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* name,
                                double number, int allow_duplicates);

