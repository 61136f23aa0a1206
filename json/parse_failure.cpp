// A JSON text that does not parse: where it stops, and the answer of the
// methods that answer text.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "RAZAviZiredod.h"
#include "json/json.h"
#include "platform/charset.h"
#include "session/session.h"

namespace {

// The text escaped for JSON, cut before the character whose escape would
// pass `room` bytes: whole characters of the UTF-8 text, whole escapes.
std::string EscapedStart(const char* text, size_t room) {
  const std::string all = text ? text : "";
  std::string escaped = JSONEscaped(all, EscapeSet::kUtf8);
  if (escaped.size() <= room) return escaped;
  // The escaped length grows with the start taken: the longest start that
  // fits, at a character's end.
  size_t fits = 0, passes = all.size();
  while (passes - fits > 1) {
    const size_t middle = fits + (passes - fits) / 2;
    if (JSONEscaped(std::string_view(all).substr(0, middle), EscapeSet::kUtf8).size() <= room) fits = middle;
    else passes = middle;
  }
  return JSONEscaped(std::string_view(all).substr(0, plat::WholeCharacterLength(plat::CS_UTF8, all, fits)), EscapeSet::kUtf8);
}

// The error object in a new block of the session's pool:
// {"@parser":{"@error":"<text from the error on>"}}, the text escaped and
// cut between whole characters so that the object fits a scratch text.
char* ParseErrorObject(RAZAviZiredod* session, const char* error_text) {
  static constexpr char kHead[] = "{\"@parser\":{\"@error\":\"";
  static constexpr char kTail[] = "\"}}";
  constexpr size_t kRoom = kScratchTextSize - sizeof kHead - sizeof kTail + 1;
  const std::string object = kHead + EscapedStart(error_text, kRoom) + kTail;
  auto* copy = static_cast<char*>(TARNO_ALLOC(session, uint32_t(object.size() + 1), 0));
  if (!copy) return nullptr;
  std::memcpy(copy, object.c_str(), object.size() + 1);
  return copy;
}

}  // namespace

std::string JSONTextPlace(const char* text, const char* at) {
  size_t line = 1, column = 1;
  for (const char* c = text; c < at; ++c) {
    column = *c == '\n' ? 1 : column + 1;
    if (*c == '\n') ++line;
  }
  return "at line " + std::to_string(line) + ", column " + std::to_string(column) + " (byte " +
         std::to_string(at - text + 1) + ")";
}

char* JSONParseFailure(RAZAviZiredod* session, const char* text, const char* error_at) {
  if (!error_at) error_at = text;
  LogText(kStatusBadInput, "JSON parse error '%s' in %s", error_at, text);
  return ParseErrorObject(session, error_at);
}
