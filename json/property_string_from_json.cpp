// A JSON object as an option text: each member with a plain value becomes
// Name='value' followed by a blank.
#include <cjson/cJSON.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "RAZAviZiredod.h"
#include "json/script_responses.h"
#include "session/session.h"

namespace {

constexpr uint16_t kUtf8Charset = 171;
// Room kept free behind a member's name while the text grows.
constexpr size_t kMemberRoom = 16;
// Room kept free behind a text value's translation.
constexpr size_t kTextValueRoom = 10;

// The first delimiter the value does not hold: ' then | then " then ~.
char DelimiterFor(const char* value) {
  for (char delimiter : {'\'', '|', '"'})
    if (!std::strchr(value, delimiter)) return delimiter;
  return '~';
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

void AppendText(char* destination, size_t capacity, const char* name, const char* value) {
  size_t used = std::strlen(destination);
  const char delimiter = DelimiterFor(value);
  std::snprintf(destination + used, capacity - used, "%s=%c", name, delimiter);
  used = std::strlen(destination);
  if (capacity - used <= kTextValueRoom) return;
  const size_t room = capacity - used - kTextValueRoom;
  const size_t length = std::strlen(value);
  const uint16_t written =
      TranslateToLMBCS(nullptr, value, uint16_t(length < 0xFFFF ? length : 0xFFFF), destination + used,
                       uint16_t(room < 0xFFFF ? room : 0xFFFF), kUtf8Charset);
  used += written;
  destination[used++] = delimiter;
  destination[used++] = ' ';
  destination[used] = '\0';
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
    if (std::strlen(destination) + std::strlen(member->string) + kMemberRoom > capacity) continue;
    const char* name = member->string;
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
