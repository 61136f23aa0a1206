// A JSON object as an option text: each member with a plain value becomes
// Name='value' followed by a blank.
#include <cjson/cJSON.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "RAZAviZiredod.h"
#include "json/json_nodes.h"
#include "json/script_responses.h"
#include "session/session.h"

namespace {

// Room kept free behind a member's name while the text grows.
constexpr size_t kMemberRoom = 16;

// The first delimiter the value does not hold: ' then | then " then ~; 0
// when it holds all four (no delimiter can enclose it).
char DelimiterFor(const std::string& value) {
  for (char delimiter : {'\'', '|', '"', '~'})
    if (value.find(delimiter) == std::string::npos) return delimiter;
  return 0;
}

// The object of the text: the object itself, or an array's first element
// when that is an object; nullptr when neither has members.
const cJSON* MembersOf(const cJSON* tree) {
  if (cJSON_IsArray(tree)) tree = tree->child;
  return cJSON_IsObject(tree) && tree->child ? tree : nullptr;
}

// A member whose whole Name='value' does not fit is left out: a cut one
// would leave its value open and swallow the options after it.
void AppendPlain(char* destination, size_t capacity, const char* name, const char* value) {
  const size_t used = std::strlen(destination);
  const size_t piece = std::strlen(name) + std::strlen(value) + 4;
  if (used + piece >= capacity) return;
  std::snprintf(destination + used, capacity - used, "%s='%s' ", name, value);
}

// A text value in the Notes character set, between a delimiter that its
// translated bytes do not hold (a character of several bytes may hold a
// quote byte). A member whose whole Name=|value| does not fit, or whose
// value holds every delimiter, is left out, never cut.
void AppendText(char* destination, size_t capacity, const char* name, const char* value) {
  const std::string text = JSONTextToLMBCS(value);
  const char delimiter = DelimiterFor(text);
  if (!delimiter) return;
  const std::string piece = std::string(name) + "=" + delimiter + text + delimiter + " ";
  const size_t used = std::strlen(destination);
  if (used + piece.size() >= capacity) return;
  std::memcpy(destination + used, piece.c_str(), piece.size() + 1);
}

}  // namespace

char* JSONObjectToPropertyString(RAZAviZiredod* session, const char* json, char* destination, size_t capacity) {
  (void)session;
  if (!json || !destination || capacity <= 2) return nullptr;
  std::unique_ptr<cJSON, void (*)(cJSON*)> tree(cJSON_Parse(json), cJSON_Delete);
  const cJSON* object = MembersOf(tree.get());
  if (!object) return nullptr;
  destination[0] = '\0';
  for (const cJSON* member = object->child; member; member = member->next) {
    if (!member->string || !*member->string) continue;
    // An option text is Notes text: the name is translated as the value is.
    const std::string translated = JSONTextToLMBCS(member->string);
    if (std::strlen(destination) + translated.size() + kMemberRoom > capacity) continue;
    const char* name = translated.c_str();
    char number[32];
    switch (member->type & 0xFF) {
      case cJSON_False: AppendPlain(destination, capacity, name, "No"); break;
      case cJSON_True: AppendPlain(destination, capacity, name, "Yes"); break;
      case cJSON_NULL: AppendPlain(destination, capacity, name, ""); break;
      case cJSON_Number:
        std::snprintf(number, sizeof number, "%g", member->valuedouble);
        AppendPlain(destination, capacity, name, number);
        break;
      case cJSON_String:
        AppendText(destination, capacity, name, member->valuestring ? member->valuestring : "");
        break;
      default: break;
    }
  }
  return destination;
}
