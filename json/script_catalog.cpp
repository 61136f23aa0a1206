// What a script can call, read from the class tables and the handlers that
// carry their rows out: the one list that help texts are made from.
#include <iterator>

#include "json/chunk_dispatch.h"
#include "json/class_dispatch.h"
#include "json/json.h"
#include "json/named_params.h"
#include "json/script_tables.h"

namespace {

constexpr script_class_name kClassNames[] = {
    {script::kScriptChunk, "chunk", "rtc."},           {script::kScriptItem, "item", "rti."},
    {script::kScriptSession, "session", ""},           {script::kScriptCollection, "collection", "coll."},
    {script::kScriptDatabase, "database", "db."},      {script::kScriptDocument, "document", "doc."},
};

// A method a request reaches by its name (a property of the name after
// "get" or "set" goes first) and carries out.
bool MethodCarriedOut(uint16_t class_number, const script::method_info& row) {
  script::ScriptMode mode = script::ScriptMode::kMethod;
  if (script::ResolveScriptName(class_number, row.name, &mode) != row.id || mode != script::ScriptMode::kMethod)
    return false;
  return class_number == script::kScriptChunk ? ChunkMethodCarriedOut(row.id)
                                              : ClassMemberCarriedOut(class_number, row.id, false);
}

// The read-only flags of the other classes' property rows (1 in the
// collection and database tables).
constexpr uint32_t kReadOnlyFlags = 0x10000 | 0x1;

void PropertyHandled(uint16_t class_number, const script::property_info& row, bool* readable, bool* settable) {
  if (class_number == script::kScriptChunk) return ChunkPropertyHandled(row.id, readable, settable);
  *readable = ClassMemberCarriedOut(class_number, row.id, true);
  *settable = *readable && !(row.flags & kReadOnlyFlags);
}

void AddClassMembers(uint16_t class_number, std::vector<script_callable>* out) {
  const script::script_class_info* tables = script::ScriptClassTables(class_number);
  if (!tables) return;
  for (const script::method_info& row : tables->methods) {
    if (!row.name || !MethodCarriedOut(class_number, row)) continue;
    out->push_back({class_number, row.name, false, false, false, ArgumentNamesText(class_number, row.id)});
  }
  for (const script::property_info& row : tables->properties) {
    bool readable = false, settable = false;
    if (!row.name) continue;
    PropertyHandled(class_number, row, &readable, &settable);
    if (readable || settable) out->push_back({class_number, row.name, true, readable, settable, ""});
  }
}

}  // namespace

std::span<const script_class_name> ScriptClassNames() { return kClassNames; }

std::vector<script_callable> ScriptCallableMembers() {
  std::vector<script_callable> members;
  for (const script_class_name& c : kClassNames) AddClassMembers(c.number, &members);
  return members;
}
