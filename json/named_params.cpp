/*
 * Turns params given by name into the array that positional readers expect. The table row of a
 * class and method ID supplies the argument names; each member is matched against them without
 * case, and values are then copied in the row's order. Refusals come back as text in the result,
 * while a failed cJSON allocation throws std::bad_alloc.
 */
#include "json/named_params.h"

#include <cjson/cJSON.h>

#include <new>
#include <span>
#include <vector>

#include "json/script_tables.h"
#include "session/session.h"

namespace {

using script::method_info;

// The argument names of a row (count - 1 of them), or none.
std::span<const char16_t* const> ArgumentNames(const method_info* row) {
  // The row's count is one more than its names: a count of 4 gives 3 names. Counts below 2 stop
  // here, which also keeps the subtraction from going below zero.
  if (!row || !row->argument_names || row->count < 2) return {};
  return {row->argument_names, size_t(row->count - 1)};
}

// Argument names are ASCII; member names are compared with them without case.
bool SameNameNoCase(const char16_t* argument, const char* member) {
  for (; *argument && *member; ++argument, ++member) {
    // Tested before the cast to char, which would drop the high byte: 0x0141 would otherwise
    // compare as 0x41, the letter A.
    if (*argument > 0x7F) return false;
    if (AsciiLower(char(*argument)) != AsciiLower(*member)) return false;
  }
  // Both must end together, or "Item" would match "ItemName".
  return *argument == 0 && *member == 0;
}

std::string NameText(const char16_t* name) {
  std::string text;
  for (; *name; ++name) text += *name <= 0x7F ? char(*name) : '?';
  return text;
}

std::string ExpectedNames(std::span<const char16_t* const> names) {
  std::string text;
  for (const char16_t* name : names) text += (text.empty() ? "" : ", ") + NameText(name);
  return text;
}

const cJSON* MemberNamed(const cJSON* params, const char16_t* name) {
  // The first match wins: of {"A":1,"a":2} the value 1 is taken.
  for (const cJSON* member = params->child; member; member = member->next)
    if (member->string && SameNameNoCase(name, member->string)) return member;
  return nullptr;
}

}  // namespace

int NamedArgumentPosition(uint16_t class_number, uint32_t id, const char* member) {
  const std::span<const char16_t* const> names = ArgumentNames(script::FindScriptMethod(class_number, id));
  for (size_t i = 0; i < names.size(); ++i)
    if (member && SameNameNoCase(names[i], member)) return int(i);
  return -1;
}

std::string ArgumentNamesText(uint16_t class_number, uint32_t id) {
  return ExpectedNames(ArgumentNames(script::FindScriptMethod(class_number, id)));
}

named_params LayOutNamedParams(uint16_t class_number, uint32_t id, const cJSON* params) {
  named_params out;
  const std::span<const char16_t* const> names = ArgumentNames(script::FindScriptMethod(class_number, id));
  if (names.empty()) {
    out.refusal = "its arguments are taken by position only (params as an array)";
    return out;
  }
  const std::string expected = "arguments by name: " + ExpectedNames(names);
  if (!params->child) {
    out.refusal = "no argument named (" + expected + ")";
    return out;
  }
  // Every member is checked before anything is allocated, so a refusal has nothing to free.
  for (const cJSON* member = params->child; member; member = member->next) {
    if (NamedArgumentPosition(class_number, id, member->string) < 0) {
      out.refusal = std::string("no argument \"") + (member->string ? member->string : "") + "\" (" + expected + ")";
      return out;
    }
  }
  out.holder = cJSON_CreateObject();
  cJSON* array = cJSON_CreateArray();
  if (!out.holder || !array || !cJSON_AddItemToObject(out.holder, "params", array)) {
    // The array has not joined the holder at this point, so each is deleted by itself;
    // cJSON_Delete accepts null.
    cJSON_Delete(array);
    cJSON_Delete(out.holder);
    throw std::bad_alloc();
  }
  out.params = array;
  // Arguments after the last one named are left out, so they read as missing.
  std::vector<const cJSON*> members(names.size());
  size_t last = 0;
  // With names A, B, C, D and members C and A given, last becomes 3 and the array is A's value,
  // null, C's value.
  for (size_t i = 0; i < names.size(); ++i)
    if ((members[i] = MemberNamed(params, names[i]))) last = i + 1;
  for (size_t i = 0; i < last; ++i) {
    const cJSON* member = members[i];
    // A deep copy, so the result does not depend on the request's tree and the two are freed
    // separately.
    cJSON* value = member ? cJSON_Duplicate(member, 1) : cJSON_CreateNull();
    if (!value || !cJSON_AddItemToArray(array, value)) {
      // Only the value that failed to join is freed by itself; the array and its earlier elements
      // go with the holder.
      cJSON_Delete(value);
      cJSON_Delete(out.holder);
      throw std::bad_alloc();
    }
  }
  return out;
}
