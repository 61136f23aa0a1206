// JSON scripting and import: what the rest of the library calls.
#pragma once
#include <cstdint>

class KavelRTChunk;
struct cJSON;

// Replaces every delimited placeholder ({{name}} by default) in the chunk's
// text by the value of the member of that name of the JSON object, each by
// one replace-text request of the chunk under the scope flags. 0 when it
// has run, 257 when it cannot start.
uint16_t ReplaceTextFromJSON(KavelRTChunk* chunk, cJSON* json, const char* properties, uint32_t scope_flags);

// Adds the fields that the parsed JSON describes at the chunk; the result
// text (from the session's pool, the caller releases it) or null.
char* AppendFieldsFromJSON(KavelRTChunk* chunk, cJSON* json, const char* text1, const char* text2,
                           const char* text3);
