// The formula language: compile formula text, turn compiled formulas back
// into text, evaluate them on a note, and search a database with them. The
// language is described in platform/FORMULA.md.
#pragma once
#include "platform/types.h"

namespace plat {

// Where and why a formula does not compile.
struct FormulaError {
  uint32_t offset;   // byte offset of the offending token in the text
  uint32_t length;   // its length in bytes (0 at the end of the text)
  uint32_t line;     // 1-based
  uint32_t column;   // 1-based, in bytes
  char text[256];    // e.g. "Expected ')' at line 1, column 7"
};

// Compiles `text_len` bytes of LMBCS formula text. On success *compiled is a
// memory handle (MemAlloc; the caller frees it) holding *compiled_len bytes.
// A formula that does not compile gives ERR_FORMULA_COMPILE and, when
// `error` is given, its position and text.
[[nodiscard]] STATUS FormulaCompile(const char* text, uint32_t text_len, DHANDLE* compiled,
                      uint32_t* compiled_len, FormulaError* error = nullptr);

// The text of a compiled formula in normal form, in a memory handle that the
// caller frees; *text_len excludes the terminating zero that follows.
// ERR_FORMULA_FOREIGN for bytes that are not a formula compiled here,
// ERR_CORRUPT_VALUE for a compiled formula that is damaged.
[[nodiscard]] STATUS FormulaDecompile(const void* compiled, uint32_t compiled_len, DHANDLE* text,
                        uint32_t* text_len);

// A started computation: the compiled formula made ready to evaluate.
using FORMULAHANDLE = uint32_t;

[[nodiscard]] STATUS FormulaComputeStart(const void* compiled, uint32_t compiled_len, FORMULAHANDLE* compute);
STATUS FormulaComputeEnd(FORMULAHANDLE compute);

struct FormulaResult {
  DHANDLE value;      // type word then the value as an item stores it; the caller frees it
  uint32_t length;    // bytes in value, type word included
  uint16_t type;      // TYPE_TEXT, TYPE_TEXT_LIST, TYPE_NUMBER, TYPE_NUMBER_RANGE, TYPE_TIME, TYPE_TIME_RANGE
  bool is_error;      // the formula evaluated to an error; value holds its text (TYPE_TEXT)
  bool should_select; // SELECT said true; without SELECT, a result other than 0 or an error
  bool note_modified; // FIELD or @SetField wrote to the note (it is not saved)
  bool delete_note;   // @DeleteDocument asked for the note to be deleted
};

// Evaluates on `note` (0: on no note; fields read as "" and writes are
// dropped). An error inside the formula is a result with is_error set, not a
// failing status; the status fails only for a bad handle or no memory.
[[nodiscard]] STATUS FormulaComputeEvaluate(FORMULAHANDLE compute, NOTEHANDLE note, FormulaResult* result);

// Formula search: evaluates a selection formula on every note of the
// database whose class matches class_mask and calls back for each match.
enum : uint16_t {
  SEARCH_MATCH = 0x0001,     // match flag: the note is selected
};
enum : uint32_t {
  SEARCH_ALL_NOTES = 0x0001,  // option: call back for notes that do not match too
};

struct FormulaSearchMatch {
  NOTEID note_id;
  ORIGINATORID oid;
  uint16_t note_class;
  uint16_t match_flags;   // SEARCH_MATCH
  NOTEHANDLE note;        // the open note, valid during the callback only
};

// A nonzero status from the callback stops the search and becomes its result.
// No formula (compiled nullptr, length 0) selects every note of the classes.
using FormulaSearchCallback = STATUS (*)(void* ctx, const FormulaSearchMatch& match);

[[nodiscard]] STATUS FormulaSearch(DBHANDLE db, const void* compiled, uint32_t compiled_len, uint16_t class_mask,
                     uint32_t options, FormulaSearchCallback callback, void* ctx);

}  // namespace plat
