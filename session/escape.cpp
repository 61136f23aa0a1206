// Escapers for JSON string values and HTML text.
#include "session/escape.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The escape of one byte in a JSON string, written into out (at most 6
// characters); returns its length, or 0 when the byte passes unchanged.
size_t JsonEscape(unsigned char c, char* out) {
  const char* fixed = nullptr;
  switch (c) {
    case '\n': fixed = "\\n"; break;
    case '\r': fixed = "\\r"; break;
    case '\t': fixed = "\\t"; break;
    case '\b': fixed = "\\b"; break;
    case '\f': fixed = "\\f"; break;
    case '"': fixed = "\\\""; break;
    case '/': fixed = "\\/"; break;
    case '\\': fixed = "\\\\"; break;
    default:
      if (c < 0x20) return static_cast<size_t>(std::snprintf(out, 7, "\\u%04x", c));
      return 0;
  }
  std::memcpy(out, fixed, 2);
  return 2;
}

// The escape of one byte in HTML; 0 when the byte passes unchanged.
size_t HtmlEscape(unsigned char c, char* out) {
  const char* entity = nullptr;
  switch (c) {
    case '<': entity = "&lt;"; break;
    case '>': entity = "&gt;"; break;
    case '&': entity = "&amp;"; break;
    case '"': entity = "&quot;"; break;
    case '\'': entity = "&#39;"; break;
    default: return 0;
  }
  size_t length = std::strlen(entity);
  std::memcpy(out, entity, length);
  return length;
}

using Escaper = size_t (*)(unsigned char, char*);

// Escapes text into out while each piece fits: `room(written, piece)` says
// whether a piece of that length may still be written (the caller's buffer
// holds every byte room allows, and the terminator). Returns true when the
// whole text was taken.
template <typename Room>
bool EscapeInto(const char* text, Escaper escaper, char* out, Room room) {
  size_t written = 0;
  bool whole = true;
  char piece[8];
  for (const char* p = text; *p; ++p) {
    size_t length = escaper(static_cast<unsigned char>(*p), piece);
    if (length == 0) {
      piece[0] = *p;
      length = 1;
    }
    if (!room(written, length)) {
      whole = false;
      break;
    }
    std::memcpy(out + written, piece, length);
    written += length;
  }
  out[written] = '\0';
  return whole;
}

// Escapes text in place within a buffer of size bytes; a piece is taken when
// it leaves room for the terminator. Without memory for the work copy the
// text stays as it is and false is returned.
bool EscapeInPlace(char* text, uint16_t size, Escaper escaper) {
  char* out = static_cast<char*>(std::malloc(size));
  if (!out) return false;
  bool whole = EscapeInto(text, escaper, out, [size](size_t written, size_t length) {
    return written + length < size;
  });
  std::memcpy(text, out, std::strlen(out) + 1);
  std::free(out);
  return whole;
}

}  // namespace

int EscapeJSONStringShort(char* text) {
  if (!text || !*text) return 1;
  char out[kShortEscapeLimit + 1];
  bool whole = EscapeInto(text, JsonEscape, out, [](size_t written, size_t length) {
    return written + length <= kShortEscapeLimit;
  });
  std::memcpy(text, out, std::strlen(out) + 1);
  return whole ? 1 : 0;
}

int EscapeJSONStringInPlace(char* text, uint16_t size) {
  if (!text || !*text || size == 0) return 1;
  if (size < 3) {
    text[0] = '\0';
    return 0;
  }
  return EscapeInPlace(text, size, JsonEscape) ? 1 : 0;
}

std::string JSONEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  char escape[8];
  for (const char c : text) {
    if (c == '\0') break;
    const size_t length = JsonEscape(static_cast<unsigned char>(c), escape);
    if (length)
      out.append(escape, length);
    else
      out += c;
  }
  return out;
}

void WriteJSONStringToFile(const char* text, FILE* file) {
  if (!file || !text || !*text) return;
  char area[512];
  size_t used = 0;
  for (const char* p = text; *p; ++p) {
    size_t length = JsonEscape(static_cast<unsigned char>(*p), area + used);
    if (length == 0) area[used] = *p;
    used += length ? length : 1;
    if (used > 500) {
      std::fwrite(area, 1, used, file);
      used = 0;
    }
  }
  if (used) std::fwrite(area, 1, used, file);
}

char* EscapeHTMLInPlace(char* text, uint16_t size) {
  if (!text || !*text || size == 0) return text;
  EscapeInPlace(text, size, HtmlEscape);
  return text;
}
