// The JSON types of a request's arguments checked against what its method
// reads, before the method runs: a text given as an object, an array or
// null would read as an empty text and the request would answer success.
#pragma once
#include <cstdint>
#include <string>

#include "json/script_tables.h"

struct cJSON;

// Why the params do not fit the texts the method or property reads ("" when
// they do): names the argument and what it should have been. Params by name
// (an object) are matched by their names, params by position (an array, or
// one value) by their places; a place past an array given where a number
// is read is not checked, as the number readers go into that array.
std::string WrongArgumentType(uint16_t class_number, uint32_t id, script::ScriptMode mode, const cJSON* params);
