// JSON scripting and import: what the rest of the library calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/types.h"

class KavelRTChunk;
class RAZAviZiredod;
struct cJSON;

// Replaces every delimited placeholder ({{name}} by default) in the chunk's
// text by the value of the member of that name of the JSON object (a text
// whole), each by one replace-text request of the chunk under the scope
// flags. 0 when it has run (the chunk's Status then holds the first
// replacement that failed, or 0), 257 when it cannot start.
[[nodiscard]] uint16_t ReplaceTextFromJSON(KavelRTChunk* chunk, cJSON* json, const char* properties, uint32_t scope_flags);

// Adds the fields that the parsed JSON describes at the chunk; the result
// text (from the session's pool, the caller releases it) or null. The
// chunk's Status holds 0, or the first failed step's status, after which
// the item is as it was before the call.
char* AppendFieldsFromJSON(KavelRTChunk* chunk, cJSON* json, const char* text1, const char* text2,
                           const char* text3);
// Where the JSON of an import comes from, read from the source type word
// (no case): none or "FILE", "URL", a word beginning with "IN",
// "BodyContext", "NONE". kJSONSourceRefused for any other word.
enum : int {
  kJSONSourceNone = 0,
  kJSONSourceFile = 1,
  kJSONSourceURL = 2,
  kJSONSourceInline = 3,
  kJSONSourceBody = 4,
  kJSONSourceRefused = -1,
};
[[nodiscard]] int JSONSourceKind(const char* word);

// The JSON imports of a database. Documents created from the JSON (counted
// through count), a view of that name from a parsed description, documents
// updated by their UNIDs. Each answers a status: that of the first document
// that failed (the later ones are still done); 257 for a text that does not
// parse (and *parse_failed set when given).
[[nodiscard]] uint16_t AddDocsFromJSON(RAZAviZiredod* session, uint32_t db, uint16_t source_kind, const char* source,
                                       const char* key, const char* properties, uint32_t* count, bool* parse_failed);
[[nodiscard]] uint16_t AddViewFromJSON(RAZAviZiredod* session, uint32_t db, const char* view_name, cJSON* tree,
                                       const char* properties);
[[nodiscard]] uint16_t UpdateDocsFromJSON(RAZAviZiredod* session, uint32_t db, uint16_t source_kind,
                                          const char* source, const char* key, const char* properties,
                                          bool* parse_failed);

// The fronts every owner of a database shares (the session opens one, the
// database object has one): the package step ("Package=" keeps, replaces or
// drops the session's package), then the import by the source kind. "NONE"
// runs the package step alone (status 0); "URL" cannot be read and answers
// 1028 with nothing imported.
[[nodiscard]] uint16_t AddDocsWithJSONFront(RAZAviZiredod* session, uint32_t db, int source_kind,
                                            const char* source, const char* properties, uint32_t* count);
[[nodiscard]] uint16_t UpdateWithJSONFront(RAZAviZiredod* session, uint32_t db, int source_kind,
                                           const char* source, const char* properties);
// 0 when the view was built or already exists; 257 for a text that does not
// parse, 1028 for "URL" and "NONE" (no view is built); else the build's status.
[[nodiscard]] uint16_t AddViewWithJSONFront(RAZAviZiredod* session, uint32_t db, const char* view_name,
                                            int source_kind, const char* source, const char* properties);
// Counts the values of a JSON array of objects (or of one object): the
// member named item of each, or the elements themselves. 1028 for a source
// type word outside the table; 0 for JSON that does not parse.
uint32_t CalculateWithJSON(const char* source_type, const char* source, const char* item, double* sum,
                           double* average, double* maximum, double* minimum, const char* properties);

// An option string as the text of a JSON object ("yes"/"no" as true/false,
// other values as UTF-8 strings), at most size - 5 bytes of pairs (a pair
// that does not fit is left out whole); returns destination.
char* PropertyStringToJSON(const char* options, char* destination, size_t size);

// Where a place in a text stands: "at line L, column C (byte B)", each
// counted from 1 in its bytes.
std::string JSONTextPlace(const char* text, const char* at);

// Logs a JSON text that does not parse ("JSON parse error '%s' in %s", the
// text from the point of failure and the whole text) and answers the error
// object {"@parser":{"@error":"..."}} in the session's pool (null when none
// can be had).
char* JSONParseFailure(RAZAviZiredod* session, const char* text, const char* error_at);

// Creates one document from the first document of the node, its members
// {"type":"html"|"richtext","content":...} as rich text from HTML; a
// "script" member is not run (outside data must not drive the library).
// The status of the last step; the new note's UNID through unid when saved.
[[nodiscard]] uint16_t AddScriptedDocFromJSON(RAZAviZiredod* session, uint32_t db, uint16_t source_kind,
                                              const char* source, const char* properties,
                                              plat::UNIVERSALNOTEID* unid, bool* parse_failed);

// The classes a script's requests name, with the prefix of their requests
// ("rtc." the chunk; "" for the session, the class a session's run works on
// without a prefix).
struct script_class_name {
  uint16_t number;
  const char* name;
  const char* prefix;
};
std::span<const script_class_name> ScriptClassNames();
// What a script can call, from the class tables and their handlers: every
// method that a request carries out (with its argument names, ", " between
// them) and every property it reads or sets, class by class in the order of
// ScriptClassNames, each class's rows in the order of its tables. Members
// not listed answer -32601.
struct script_callable {
  uint16_t class_number;
  const char* name;
  bool property;
  bool readable;  // a property read with get<name>
  bool settable;  // a property set with set<name>
  std::string arguments;
};
std::vector<script_callable> ScriptCallableMembers();
