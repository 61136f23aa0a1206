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
// Why the params leave out an argument that the method's row does not let
// be left out ("" when none): names the first such argument. Params by
// position (an array, one value, or none), or by name laid out by position
// (an argument not named is null there). Only the chunk's methods that a
// run carries out are checked: the others answer -32601 whatever is given.
// A property set the run carries out without its value (no params, an
// empty array or null) is refused the same way.
std::string MissingArgument(uint16_t class_number, uint32_t id, script::ScriptMode mode, const cJSON* params);
// Why the params give a text longer than a text argument holds ("" when
// none): names the first such argument (or the value of a property set).
std::string TooLongArgument(uint16_t class_number, uint32_t id, script::ScriptMode mode, const cJSON* params);
// Why the params give a number outside 0 to 65,535 where the method reads a
// 16-bit whole number ("" when none): names the first such argument (it
// would be read by its low 16 bits).
std::string OutOfRangeArgument(uint16_t class_number, uint32_t id, script::ScriptMode mode, const cJSON* params);
