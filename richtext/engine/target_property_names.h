// The target-property names of the element types, as GetTargetProperties
// and SetTargetProperties name them.
#pragma once
#include <cstdint>

// The index of name in the type's target-property list (without regard to
// case); the list's length when the name is empty, missing or not listed,
// and 0 for a type without a list.
uint16_t FindPropertyValueIndex(int type, const char* name);

// The name at index in the type's list; nullptr when the index is not below
// the list's length, the slot has no name, or the type has no list.
const char* GetPropertyValueName(int type, uint16_t index);
