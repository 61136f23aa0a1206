// The parts of one item-list entry that the text-list and definition-note
// readers share: formulas, bracket texts, option letters, tag-name capitals.
#pragma once
#include <cstdint>
#include <string>

#include "collection/export/item_lists.h"

class RAZAviZiredod;

enum class entry_kind { item, formula, special };
enum class entry_source { text_list, definition_note };

// The copies one list takes of its entries' texts, in the session's pool:
// `failed` tells that one, or the memory to compile a formula, could not be
// had, and the list then fails with 263 rather than keep an entry without a
// text or formula it was given.
struct entry_copies {
  RAZAviZiredod* session = nullptr;
  bool failed = false;
};
// A copy of the text; nullptr (and `failed` set) when it cannot be had.
char* CopyText(entry_copies& copies, const std::string& text);

// A formula entry: a chunk formula keeps its text; another is compiled and
// started ("Formula<number>"); one that does not compile is left empty.
void ReadFormulaEntry(entry_copies& copies, const std::string& formula, int number, iter_item& item);
// Compiles the formula and starts a computation on it into `item.compute`;
// false when it does not compile or start (`copies.failed` set when memory
// ran out on the way).
bool StartFormulaComputation(entry_copies& copies, const std::string& formula, iter_item& item);
// An item entry with its optional bracket text. 0 or 257 (a copy that
// cannot be had is told by `copies`).
[[nodiscard]] uint16_t ReadItemEntry(entry_copies& copies, const std::string& text, entry_source source,
                                     iter_item& item);
// The option letters of a text list ("{N5;1}" without its braces).
void ReadOptionLetters(const char* options, iter_item& item);
// "A range that may follow": N and "Integer" read their bounds this way.
void ReadRange(const char* after_letter, const char* options, iter_item& item);
// An output name that is an HTML tag name gets a capital first letter.
void CapitaliseTagName(iter_item& item);
// Frees what the entry holds and clears it.
void FreeItemEntry(RAZAviZiredod* session, iter_item& item);
