// Look-ups in a view by name, for the formula language (@DbLookup,
// @DbColumn) and ViewLookupNotes (internal to the platform).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace plat::view {

inline constexpr size_t kNoColumn = SIZE_MAX;

struct LookupResult {
  std::vector<NOTEID> note_ids;     // per row: the document (0 for a category)
  std::vector<std::string> values;  // per row, with `column`: its value with type word ("" none)
  size_t columns = 0;               // how many columns the view has
};

// Opens the view or folder `view_name` of `db` and lists, in view order:
// with a key, the main documents whose first sort key matches it
// (FIND_* flags, as ViewFindByKey); without one, every document entry, or,
// when `column` is a categorized column, its category entries (one per
// category). `column` (0-based, kNoColumn for none) chooses the values
// handed back. ERR_NO_MATCH when a key matches nothing; ERR_BAD_ARGUMENT for
// a column the view does not have; ERR_FORMULA_EVAL when this thread is
// building that view's entries (its own formulas look it up).
[[nodiscard]] STATUS Lookup(DBHANDLE db, const char* view_name, const std::string* key, uint16_t find_flags,
              size_t column, LookupResult* out);

}  // namespace plat::view
