/*
 * Builds a button's script in the session's return area: a fixed head, then the given code,
 * wrapped in a Click sub if it has none. The size is checked before the first write, so a script
 * that doesn't fit leaves the area and its length unchanged.
 */
#include "rtchunk/chunk_script.h"

#include <cstring>

#include "RAZAviZiredod.h"
#include "session/session.h"

namespace {

// BindEvents calls Click, so a sub of that name has to follow this text.
constexpr const char kScriptHead[] =
    "'++VezuzScript Development Environment:2:5:(Options):0:66\n"
    "\n"
    "'++VezuzScript Development Environment:2:5:(Forward):0:1\n"
    "Declare Sub Click(Source As Button)\n"
    "\n"
    "'++VezuzScript Development Environment:2:5:(Declarations):0:2\n"
    "\n"
    "'++VezuzScript Development Environment:2:2:BindEvents:1:129\n"
    "Private Sub BindEvents(Byval Objectname_ As String)\n"
    "  Static Source As BUTTON\n"
    "  Set Source = Bind(Objectname_)\n"
    "  On Event Click From Source Call Click\n"
    "End Sub\n"
    "\n"
    "'++VezuzScript Development Environment:2:2:Click:1:12\n";
constexpr const char kClickHead[] = "Sub Click(Source As Button)\n";
// The leading newline puts End Sub on its own line even if the code doesn't end with one.
constexpr const char kClickTail[] = "\nEnd Sub";

char* Put(char* at, const char* text, size_t length) {
  std::memcpy(at, text, length);
  return at + length;
}

}  // namespace

bool PutButtonScript(RAZAviZiredod* session, const char* code, uint16_t length) {
  const bool wrap = !FindNoCaseIn(code, length, "Sub Click", 9);
  // The wrapping adds 28 + 8 characters, so "Beep" takes 40 after the head.
  const size_t total = sizeof kScriptHead - 1 + length + (wrap ? sizeof kClickHead - 1 + sizeof kClickTail - 1 : 0);
  // Equality is refused too, because the terminator needs a byte.
  if (total >= kReturnAreaSize) return false;
  char* at = Put(session->ReturnArea, kScriptHead, sizeof kScriptHead - 1);
  if (wrap) at = Put(at, kClickHead, sizeof kClickHead - 1);
  at = Put(at, code, length);
  if (wrap) at = Put(at, kClickTail, sizeof kClickTail - 1);
  *at = '\0';
  session->ReturnLength = uint16_t(at - session->ReturnArea);
  return true;
}
