// Word searches of the colour and font specifications.
#include "richtext/construct/colour_spec.h"

#include <cstring>

#include "session/session.h"

namespace {

// ASCII letters only, so a digit or hyphen beside a match counts as a word boundary.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

const char* FindWordStartNoCase(const char* text, const char* word) {
  const char* at = FindNoCase(text, word);
  // Testing at > text first keeps at[-1] from reading before the text.
  if (!at || (at > text && IsLetter(at[-1]))) return nullptr;
  return at;
}

const char* FindWordNoCase(const char* text, const char* word) {
  const char* at = FindWordStartNoCase(text, word);
  // At worst this reads the terminator, which is no letter.
  if (!at || IsLetter(at[std::strlen(word)])) return nullptr;
  return at;
}
