// A request's params given as an object (by name, as JSON-RPC allows): laid
// out in the order of the argument names the method's table row gives, so
// the argument readers take them as they take params given by position.
#pragma once
#include <cstdint>
#include <string>

struct cJSON;

// The outcome of laying out params given by name.
struct named_params {
  cJSON* holder = nullptr;  // owns `params`; the caller frees it with cJSON_Delete
  cJSON* params = nullptr;  // an array named "params": one element per named argument, null for one left out
  std::string refusal;      // why the params were refused ("" when laid out)
};

// The position (from 0) among the method's arguments of the one named
// `member` (no case), or -1 when it names none.
int NamedArgumentPosition(uint16_t class_number, uint32_t id, const char* member);

// The argument names of the method row of that class and ID, ", " between
// them; "" when the row names none.
std::string ArgumentNamesText(uint16_t class_number, uint32_t id);

// Lays out the object `params` for the method row of that class and ID.
// Refused (holder and params none) when the row names no arguments, when a
// member names none of them, or when the object is empty.
named_params LayOutNamedParams(uint16_t class_number, uint32_t id, const cJSON* params);
