// Checking the JSON types of a request's text arguments.
#include "json/argument_types.h"

#include <cjson/cJSON.h>

#include <cstring>

#include "json/chunk_dispatch.h"
#include "json/json_nodes.h"
#include "json/named_params.h"
#include "json/script_arguments.h"
#include "session/session.h"

namespace {

using script::method_info;
using script::ScriptMode;

// A formula argument: an object whose first member is "@evaluate".
bool IsFormula(const cJSON* item) {
  return cJSON_IsObject(item) && item->child && item->child->string &&
         CompareAsciiNoCase(item->child->string, "@evaluate") == 0;
}

// What a value is that no text reader reads, or nullptr for one it reads. A
// null in the place of an optional text leaves it out (its default).
const char* UnreadableAsText(const cJSON* item, uint32_t type) {
  if (cJSON_IsNull(item)) return script::IsOptional(type) ? nullptr : "null";
  if (cJSON_IsArray(item)) return "an array";
  if (cJSON_IsObject(item) && !IsFormula(item)) return "an object";
  return nullptr;
}

std::string NameOf(const method_info& row, size_t position) {
  if (!row.argument_names || position + 1 >= row.count) return {};
  std::string name;
  for (const char16_t* c = row.argument_names[position]; *c; ++c) name += *c <= 0x7F ? char(*c) : '?';
  return name;
}

std::string Refusal(const std::string& what, const char* given) {
  return what + " must be a text (or a number or truth value, read as its text), not " + given;
}

std::string ArgumentRefusal(const method_info& row, size_t position, const char* given) {
  const std::string name = NameOf(row, position);
  return Refusal("argument " + std::to_string(position + 1) + (name.empty() ? "" : " (" + name + ")"), given);
}

// The type code of the argument at the position, or 0 past the last.
uint32_t TypeAt(const method_info& row, size_t position) {
  return position + 1 < row.count ? row.types[position + 2] : 0;
}

std::string CheckByName(uint16_t class_number, const method_info& row, const cJSON* params) {
  for (const cJSON* member = params->child; member; member = member->next) {
    const int found = NamedArgumentPosition(class_number, row.id, member->string);
    if (found < 0) continue;
    const size_t position = size_t(found);
    const uint32_t type = TypeAt(row, position);
    if (!script::IsTextByValue(type)) continue;
    if (const char* given = UnreadableAsText(member, type)) return ArgumentRefusal(row, position, given);
  }
  return {};
}

std::string CheckByPosition(const method_info& row, const cJSON* params) {
  const cJSON* first = cJSON_IsArray(params) ? params->child : params;
  size_t position = 0;
  for (const cJSON* item = first; item; item = item->next, ++position) {
    const uint32_t type = TypeAt(row, position);
    if (script::IsTextByValue(type)) {
      if (const char* given = UnreadableAsText(item, type)) return ArgumentRefusal(row, position, given);
    } else if (cJSON_IsArray(item)) {
      break;
    }
    if (!cJSON_IsArray(params)) break;
  }
  return {};
}

std::string CheckMethod(uint16_t class_number, uint32_t id, const cJSON* params) {
  const method_info* row = script::FindScriptMethod(class_number, id);
  if (!row || !row->types) return {};
  if (cJSON_IsObject(params) && !IsFormula(params)) return CheckByName(class_number, *row, params);
  return CheckByPosition(*row, params);
}

std::string CheckPropertySet(uint16_t class_number, uint32_t id, const cJSON* params) {
  const script::property_info* row = script::FindScriptProperty(class_number, id);
  if (!row || !script::IsTextByValue(row->type)) return {};
  const cJSON* value = cJSON_IsArray(params) ? params->child : params;
  const char* given = UnreadableAsText(value, row->type);
  return given ? Refusal("the value", given) : std::string();
}

// The arguments a request gives by position: the elements of an array, one
// for any other value, none without params.
size_t GivenCount(const cJSON* params) {
  if (!params) return 0;
  return cJSON_IsArray(params) ? size_t(cJSON_GetArraySize(params)) : 1;
}

// The argument at the position, by position; nullptr past the last.
const cJSON* GivenAt(const cJSON* params, size_t position) {
  if (!cJSON_IsArray(params)) return position == 0 ? params : nullptr;
  return cJSON_GetArrayItem(params, int(position));
}

// Whether a text given is longer than a text argument holds, in UTF-8 or
// in the Notes character set it is read in (a character takes at most
// three times its UTF-8 bytes there).
bool LongerThanTextArgument(const cJSON* item) {
  if (!cJSON_IsString(item) || !item->valuestring) return false;
  const size_t length = std::strlen(item->valuestring);
  if (length > kTextArgumentMax) return true;
  return length > kTextArgumentMax / 3 && JSONTextToLMBCS(item->valuestring).size() > kTextArgumentMax;
}

}  // namespace

std::string OutOfRangeArgument(uint16_t class_number, uint32_t id, ScriptMode mode, const cJSON* params) {
  const method_info* row = mode == ScriptMode::kMethod ? script::FindScriptMethod(class_number, id) : nullptr;
  if (!row || !row->types) return {};
  const cJSON* first = cJSON_IsArray(params) ? params->child : params;
  size_t position = 0;
  for (const cJSON* item = first; item; item = item->next, ++position) {
    if (script::IsWordValue(TypeAt(*row, position)) && cJSON_IsNumber(item) &&
        !(item->valuedouble > -1 && item->valuedouble < 65536)) {
      const std::string name = NameOf(*row, position);
      return "argument " + std::to_string(position + 1) + (name.empty() ? "" : " (" + name + ")") +
             " must be a whole number from 0 to 65,535";
    }
    if (!cJSON_IsArray(params)) break;
  }
  return {};
}

std::string TooLongArgument(uint16_t class_number, uint32_t id, ScriptMode mode, const cJSON* params) {
  const cJSON* first = cJSON_IsArray(params) ? params->child : params;
  size_t position = 0;
  for (const cJSON* item = first; item; item = item->next, ++position) {
    if (LongerThanTextArgument(item)) {
      const method_info* row = mode == ScriptMode::kMethod ? script::FindScriptMethod(class_number, id) : nullptr;
      const std::string name = row ? NameOf(*row, position) : std::string();
      return (mode == ScriptMode::kMethod
                  ? "argument " + std::to_string(position + 1) + (name.empty() ? "" : " (" + name + ")")
                  : std::string("the value")) +
             " is longer than a text argument holds (65,340 bytes)";
    }
    if (!cJSON_IsArray(params)) break;
  }
  return {};
}

// A property set the run carries out needs its value.
std::string MissingValue(uint16_t class_number, uint32_t id, const cJSON* params) {
  bool readable = false, settable = false;
  if (class_number == script::kScriptChunk) ChunkPropertyHandled(id, &readable, &settable);
  if (!settable) return {};
  const cJSON* value = GivenCount(params) ? GivenAt(params, 0) : nullptr;
  return value && !cJSON_IsNull(value) ? std::string() : "the value is missing: a property set takes it";
}

std::string MissingArgument(uint16_t class_number, uint32_t id, ScriptMode mode, const cJSON* params) {
  if (mode == ScriptMode::kSet) return MissingValue(class_number, id, params);
  if (mode != ScriptMode::kMethod || class_number != script::kScriptChunk || !ChunkMethodCarriedOut(id)) return {};
  const method_info* row = script::FindScriptMethod(class_number, id);
  if (!row || !row->types) return {};
  const size_t given = GivenCount(params);
  for (size_t position = 0; position + 1 < row->count; ++position) {
    if (!script::IsRequiredValue(TypeAt(*row, position))) continue;
    // Arguments by name are laid out by position: one not named is null.
    const cJSON* item = position < given ? GivenAt(params, position) : nullptr;
    if (item && !cJSON_IsNull(item)) continue;
    const std::string name = NameOf(*row, position);
    return "argument " + std::to_string(position + 1) + (name.empty() ? "" : " (" + name + ")") +
           " is missing: it may not be left out";
  }
  return {};
}

std::string WrongArgumentType(uint16_t class_number, uint32_t id, ScriptMode mode, const cJSON* params) {
  if (!params) return {};
  if (mode == ScriptMode::kMethod) return CheckMethod(class_number, id, params);
  if (mode == ScriptMode::kSet) return CheckPropertySet(class_number, id, params);
  return {};
}
