// The parts of one item-list entry that the text-list and definition-note
// readers share: formulas, bracket texts, option letters, tag-name capitals.
#pragma once
#include <cstdint>
#include <string>

#include "collection/export/item_lists.h"

class RAZAviZiredod;

enum class entry_kind { item, formula, special };
enum class entry_source { text_list, definition_note };

// A formula entry: a chunk formula keeps its text; another is compiled and
// started ("Formula<number>"); one that does not compile is left empty. 0 or 263.
[[nodiscard]] uint16_t ReadFormulaEntry(RAZAviZiredod* session, const std::string& formula, int number,
                                        iter_item& item);
// Compiles the formula and starts a computation on it into `item.compute`;
// false when it does not compile or start.
bool StartFormulaComputation(const std::string& formula, iter_item& item);
// An item entry with its optional bracket text. 0, 257 or 263.
[[nodiscard]] uint16_t ReadItemEntry(RAZAviZiredod* session, const std::string& text, entry_source source,
                                     iter_item& item);
// The option letters of a text list ("{N5;1}" without its braces).
void ReadOptionLetters(const char* options, iter_item& item);
// "A range that may follow": N and "Integer" read their bounds this way.
void ReadRange(const char* after_letter, const char* options, iter_item& item);
// An output name that is an HTML tag name gets a capital first letter.
void CapitaliseTagName(iter_item& item);
// Frees what the entry holds and clears it.
void FreeItemEntry(RAZAviZiredod* session, iter_item& item);
