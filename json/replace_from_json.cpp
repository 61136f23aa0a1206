// Template filling from JSON: each {{name}} placeholder of a chunk's text is
// replaced by the value of the member of that name.
#include <cjson/cJSON.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "json/json.h"
#include "json/json_nodes.h"
#include "platform/charset.h"
#include "richtext/engine/engine.h"
#include "rtchunk/rtchunk.h"
#include "session/session.h"

namespace {

struct replace_options {
  std::string start = "{{";
  std::string end = "}}";
  std::string true_word = "true";
  std::string false_word = "false";
};

// An option present but empty keeps its default; a value is read whole.
void ReadOption(const char* properties, const char* key, std::string* value) {
  std::string read(kOptionValueMax + 1, '\0');
  if (GetOptionValue(properties, key, read.data()) && read[0]) *value = read.c_str();
}

replace_options ReadOptions(const char* properties) {
  replace_options o;
  if (!properties) return o;
  ReadOption(properties, "StartDelim=", &o.start);
  ReadOption(properties, "EndDelim=", &o.end);
  ReadOption(properties, "TrueString=", &o.true_word);
  ReadOption(properties, "FalseString=", &o.false_word);
  return o;
}

// The object whose members give the values, or null.
const cJSON* ValueObject(const cJSON* json, const char* properties) {
  const cJSON* node = json;
  std::string path(kOptionValueMax + 1, '\0');
  if (properties && GetOptionValueN(properties, "ChildOf=", path.data(), kOptionValueMax) && path[0]) {
    node = JSONPathNode(json, path.c_str(), json_path_arrays::kIntoFirstObject);
    while (cJSON_IsArray(node) && node->child && !cJSON_IsObject(node->child)) node = node->child;
  }
  if (cJSON_IsArray(node)) return cJSON_IsObject(node->child) ? node->child : nullptr;
  return cJSON_IsObject(node) ? node : nullptr;
}

bool Replaces(const cJSON* member, const replace_options& o) {
  const char* name = member->string;
  if (!name || !*name || name[0] == '@' || cJSON_IsArray(member) || cJSON_IsObject(member)) return false;
  return !strstr(name, o.start.c_str()) && !strstr(name, o.end.c_str());
}

std::string ReplacementOf(const cJSON* member, const replace_options& o) {
  char number[64];
  std::string text;
  if (cJSON_IsFalse(member)) text = o.false_word;
  else if (cJSON_IsTrue(member)) text = o.true_word;
  else if (cJSON_IsNumber(member)) text = JSONNumberText(member->valuedouble, number, sizeof number);
  else if (cJSON_IsString(member)) text = JSONTextToLMBCS(member->valuestring);  // whole: placed or refused
  return text;
}

// A value of the option text (Notes text) as the inside of a JSON string:
// UTF-8, escaped whole.
std::string Escaped(const std::string& value) { return JSONEscaped(plat::LmbcsToUtf8(value), EscapeSet::kUtf8); }

}  // namespace

uint16_t ReplaceTextFromJSON(KavelRTChunk* chunk, cJSON* json, const char* properties, uint32_t scope_flags) {
  if (!chunk || !chunk->Item || !chunk->Item->Backend) return kStatusBadInput;
  if (!(cJSON_IsArray(json) || cJSON_IsObject(json)) || !json->child) return kStatusBadInput;
  const cJSON* object = ValueObject(json, properties);
  if (!object) return kStatusBadInput;
  const replace_options o = ReadOptions(properties);
  uint16_t failed = 0;  // the first replacement that failed: a later one does not hide it
  for (const cJSON* member = object->child; member; member = member->next) {
    if (!Replaces(member, o)) continue;
    // The text is searched in the Notes character set: so is the name. The
    // whole name: its beginning alone would name another placeholder.
    std::string placeholder = o.start + JSONTextToLMBCS(member->string) + o.end;
    const std::string replacement = ReplacementOf(member, o);
    chunk->Status = 0;
    chunk->AlterRichText(kActionReplaceText, static_cast<uint32_t>(replacement.size()),
                         static_cast<uint32_t>(placeholder.size()), scope_flags, 0,
                         const_cast<char*>(replacement.c_str()), placeholder.data(), nullptr, nullptr);
    if (!failed && chunk->Status != 0 && chunk->Status != kStatusReadOnlyDone) failed = chunk->Status;
  }
  if (failed) chunk->Status = failed;
  return 0;
}

char* PropertyStringToJSON(const char* options, char* destination, size_t size) {
  if (!destination || size == 0) return destination;
  std::string out = "{";
  const size_t limit = size > 5 ? size - 5 : 0;
  const char* p = options ? options : "";
  while (*p) {
    if (!IsAsciiLetter(*p)) {
      ++p;
      continue;
    }
    const char* name = p;
    while (IsAsciiAlnum(*p)) ++p;
    const std::string key(name, p);
    if (*p != '=') continue;
    ++p;
    std::string value;
    if (*p == '"' || *p == '\'' || *p == '|' || *p == '~') {
      const char quote = *p++;
      while (*p && *p != quote) value.push_back(*p++);
      if (*p) ++p;
    } else {
      while (*p && *p != ' ') value.push_back(*p++);
    }
    std::string pair = "\"" + key + "\":";
    if (CompareAsciiNoCase(value.c_str(), "yes") == 0) pair += "true";
    else if (CompareAsciiNoCase(value.c_str(), "no") == 0) pair += "false";
    else pair += "\"" + Escaped(value) + "\"";
    pair += ",";
    if (out.size() + pair.size() > limit) break;
    out += pair;
  }
  if (out.back() == ',') out.back() = '}';
  else out += "}";
  snprintf(destination, size, "%s", out.c_str());
  return destination;
}

uint16_t KavelRTChunk::ReplaceTextWithJSON(const char* JSONDef, const char* options,
                                           const char* Include_Filter) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Item || !Item->Backend || !Item->IsConnected) return kStatusBadInput;
    if (!JSONDef || !*JSONDef) return kStatusMissingArgument;
    const uint32_t ScopeFlags = ScopeFlagsOf(Include_Filter);
    Status = 0;
    const char* stopped = nullptr;
    cJSON* json = ParseJSONValue(JSONDef, &stopped);
    if (!json) {
      LogText(kStatusBadInput, "JSON parse error '%s' in %s", stopped, JSONDef);
      return kStatusBadInput;
    }
    const uint16_t result = ReplaceTextFromJSON(this, json, options, ScopeFlags);
    cJSON_Delete(json);
    // A replacement that failed is answered, not only left in Status.
    return result ? result : Status == kStatusReadOnlyDone ? uint16_t{0} : Status;
  });
}
