// Output at the main cursor for the element renderers.
#include "render/elements/element_output.h"

#include <algorithm>
#include <cstdarg>
#include <string>

#include "render/render_parts.h"
#include "richtext/records/records.h"

// Sends the element renderers' text to the main output, either as ready markup or as document text
// with its special characters turned into entities. The number and escaped writers build a whole
// string and pass it to Out, which catches the cursor up even when the text is empty; OutFormat
// does its own catch-up and appends directly.
void Out(render_info* c, const char* text) {
  // Caught up, the cursor stands at the end of the text: the text goes there.
  CatchUpMainCursor(c);
  if (text && *text) WriteOutputString(c, kMainOutput, text);
}

void OutFormat(render_info* c, const char* format, ...) {
  CatchUpMainCursor(c);
  va_list args;
  va_start(args, format);
  AppendOutputFormatV(c, kMainOutput, format, args);
  va_end(args);
}

std::string TextAroundNumber(const char* before, int64_t number, const char* after) {
  return before + std::to_string(number) + after;
}

void OutNumber(render_info* c, const char* before, int64_t number, const char* after) {
  Out(c, TextAroundNumber(before, number, after).c_str());
}

// Stops at the length or at the first NUL, whichever comes first; "a<b" goes out as "a&lt;b" in a
// single write.
void OutEscaped(render_info* c, const char* text, size_t length) {
  std::string out;
  out.reserve(length + 16);
  for (size_t i = 0; i < length && text[i];) {
    const uint32_t n = TextCharBytes(text + i, static_cast<uint32_t>(length - i));
    if (n > 1) {
      // The clamp keeps a character cut off by the length from being read past it.
      out.append(text + i, std::min<size_t>(n, length - i));
      i += n;
      continue;
    }
    switch (text[i]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += text[i];
    }
    ++i;
  }
  Out(c, out.c_str());
}

void OutChosenText(render_info* c, const char* text, size_t length, bool* first) {
  if (!*first) Out(c, ", ");
  *first = false;
  OutEscaped(c, text, length);
}
