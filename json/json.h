// JSON scripting and import: what the rest of the library calls.
#pragma once
#include <cstdint>

class KavelRTChunk;
class RAZAviZiredod;
struct cJSON;

// Replaces every delimited placeholder ({{name}} by default) in the chunk's
// text by the value of the member of that name of the JSON object, each by
// one replace-text request of the chunk under the scope flags. 0 when it
// has run, 257 when it cannot start.
[[nodiscard]] uint16_t ReplaceTextFromJSON(KavelRTChunk* chunk, cJSON* json, const char* properties, uint32_t scope_flags);

// Adds the fields that the parsed JSON describes at the chunk; the result
// text (from the session's pool, the caller releases it) or null.
char* AppendFieldsFromJSON(KavelRTChunk* chunk, cJSON* json, const char* text1, const char* text2,
                           const char* text3);
// The JSON imports of a database (source kind: 0 NONE, 1 FILE, 2 URL, 3 IN,
// 4 BodyContext). Documents created from the JSON (counted through count),
// a view of that name from a parsed description, documents updated by
// their UNIDs. Each answers a status; 257 on failure.
[[nodiscard]] uint16_t AddDocsFromJSON(RAZAviZiredod* session, uint32_t db, uint16_t source_kind, const char* source,
                         const char* key, const char* properties, uint32_t* count, void* reserved);
[[nodiscard]] uint16_t AddViewFromJSON(RAZAviZiredod* session, uint32_t db, const char* view_name, cJSON* tree,
                         const char* properties);
[[nodiscard]] uint16_t UpdateDocsFromJSON(RAZAviZiredod* session, uint32_t db, uint16_t source_kind, const char* source,
                            const char* key, const char* properties, void* reserved);
