// A JSON text that does not parse, for the methods that answer text.
#include <cstdio>
#include <cstring>

#include "RAZAviZiredod.h"
#include "json/json.h"
#include "session/session.h"

namespace {

// The error object in a new block of the session's pool:
// {"@parser":{"@error":"<text from the error on>"}}, the text escaped and
// cut so that the object fits a scratch text.
char* ParseErrorObject(RAZAviZiredod* session, const char* error_text) {
  static constexpr char kHead[] = "{\"@parser\":{\"@error\":\"";
  static constexpr char kTail[] = "\"}}";
  char* escaped = session->ScratchText1;
  constexpr size_t kRoom = kScratchTextSize - sizeof kHead - sizeof kTail + 1;
  std::snprintf(escaped, kRoom, "%s", error_text ? error_text : "");
  EscapeJSONStringInPlace(escaped, uint16_t(kRoom), EscapeSet::kUtf8);  // the script's own text, UTF-8
  const size_t length = sizeof kHead - 1 + std::strlen(escaped) + sizeof kTail - 1;
  auto* object = static_cast<char*>(TARNO_ALLOC(session, uint32_t(length + 1), 0));
  if (!object) return nullptr;
  std::snprintf(object, length + 1, "%s%s%s", kHead, escaped, kTail);
  return object;
}

}  // namespace

char* JSONParseFailure(RAZAviZiredod* session, const char* text, const char* error_at) {
  if (!error_at) error_at = text;
  LogText(kStatusBadInput, "JSON parse error '%s' in %s", error_at, text);
  return ParseErrorObject(session, error_at);
}
