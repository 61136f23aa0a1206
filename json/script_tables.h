// The names a script can call: the property and method tables of the
// exported classes, with the signatures a host binds them by, and the
// lookup of a request's name in them.
#pragma once
#include <cstdint>
#include <span>

// The rows here are the exported classes' own; the chunk property table
// the engine answers from has rows of the same name at global scope.
namespace script {

// Class numbers of the script tables (the upper 16 bits of object type
// codes, and the class a request addresses).
enum ScriptClass : uint16_t {
  kScriptSession = 1,
  kScriptItem = 2,
  kScriptChunk = 3,
  kScriptCollection = 5,
  kScriptDatabase = 7,
  kScriptDocument = 8,
};

// One method row: its name (none in a constructor row that cannot be
// addressed), ID, count + 1 type codes (return, the object itself, one per
// argument), count - 1 argument names (none for rows without names), the
// count (arguments plus one) and flags (0x30 constructor, 0x20, 0x8020).
struct method_info {
  const char* name;
  uint32_t id;
  const uint32_t* types;
  const char16_t* const* argument_names;
  uint16_t count;
  uint16_t flags;
  uint32_t reserved;
};

// One property row: name (one chunk row has none), ID, type code and the
// read-only flag (0x10000, or 1 in the collection and database tables).
struct property_info {
  const char* name;
  uint32_t id;
  uint32_t type;
  uint32_t flags;
  uint32_t reserved;
};

// One argument descriptor: the name that argument-name lists point at, its
// default (none, or a text), one sentence of help and up to five examples.
struct argument_info {
  const char16_t* name;
  const char* default_text;
  const char* description;
  const char* examples[5];
  uint32_t reserved;
};

struct script_class_info {
  uint16_t number;
  std::span<const property_info> properties;
  std::span<const method_info> methods;
};

// The tables of a class; nullptr for a class without tables (4, 6, others).
const script_class_info* ScriptClassTables(uint16_t class_number);
std::span<const argument_info> ArgumentInfoRows();

// The descriptor whose name is that very pointer (not a text compare);
// nullptr when none.
const argument_info* FindArgumentInfo(const char16_t* name);

enum class ScriptMode : uint8_t { kMethod, kGet, kSet };

// Resolves a name in the tables of a class: a name beginning "get" or "set"
// (no case) is looked up first among the properties by the rest of it, then
// the whole name among the methods (no case, rows without names skipped).
// The ID, or 0 when nothing matches.
uint32_t ResolveScriptName(uint16_t class_number, const char* name, ScriptMode* mode);

// The property row of a class with that ID, or nullptr.
const property_info* FindScriptProperty(uint16_t class_number, uint32_t id);
// The method row of a class with that ID (rows without a name skipped), or
// nullptr.
const method_info* FindScriptMethod(uint16_t class_number, uint32_t id);
// Whether an argument or property of the type code is a text handed in by
// value (optional or not).
bool IsTextByValue(uint32_t type);
// Whether an argument of the type code may be left out.
bool IsOptional(uint32_t type);
// Whether an argument of the type code is a value a request gives (a text,
// a number or a truth value) that may not be left out.
bool IsRequiredValue(uint32_t type);
// Whether an argument of the type code is a 16-bit whole number given by
// value (optional or not).
bool IsWordValue(uint32_t type);

}  // namespace script
