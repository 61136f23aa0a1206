// Whether a CSS style text already declares a property.
#include <cstring>

#include "richtext/construct/property_text.h"
#include "session/session.h"

namespace {

bool FollowsNameCharacter(const char* style, const char* at) {
  if (at == style) return false;
  const char before = at[-1];
  // A hyphen belongs to the name, so "color" is not taken as declared by "background-color:red".
  return IsAsciiAlnum(before) || before == '-';
}

}  // namespace

int HasCSSProperty(const char* style, const char* name) {
  if (!style || !name || !*style || !*name) return 0;
  const size_t name_length = std::strlen(name);
  for (const char* at = FindNoCase(style, name); at; at = FindNoCase(at + 1, name)) {
    if (FollowsNameCharacter(style, at)) continue;
    const char* p = at + name_length;
    while (*p == ' ' || *p == '\t') ++p;
    // Blanks may stand between name and colon: "color : red" declares "color". The name without a
    // colon, as in a value, does not count.
    return *p == ':' ? 1 : 0;
  }
  return 0;
}
