// Field names on a note: a free name for a new field, and the note's record
// of its fields ("$Fields" and a placeholder item per field).
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace construct_detail {

inline constexpr size_t kFieldNameMax = 63;
inline constexpr int kNumberedNamesMax = 9999;

// The name itself when no item of the note has it, else the first of name1,
// name2, ... (name_1, name_2, ... when the name ends in a digit) that no item
// has, its stem cut so that it keeps within 63 characters. 609 (exists) when
// all 9,999 are taken.
plat::STATUS FreeFieldName(plat::NOTEHANDLE note, const std::string& name, std::string* free_name);

// Appends the name to "$Fields" and adds the placeholder item of that name.
plat::STATUS RegisterFieldName(plat::NOTEHANDLE note, const std::string& name);

}  // namespace construct_detail
