// Escapers for JSON string values and HTML text.
#include "session/escape.h"

#include <cstdio>
#include <cstring>
#include <string>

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
// whether a piece of that length may still be written. Returns true when
// the whole text was taken.
template <typename Room>
bool EscapeInto(const char* text, Escaper escaper, std::string& out, Room room) {
  char piece[8];
  for (const char* p = text; *p; ++p) {
    size_t length = escaper(static_cast<unsigned char>(*p), piece);
    if (length == 0) {
      piece[0] = *p;
      length = 1;
    }
    if (!room(out.size(), length)) return false;
    out.append(piece, length);
  }
  return true;
}

// Escapes text in place within a buffer of size bytes; a piece is taken when
// it leaves room for the terminator.
bool EscapeInPlace(char* text, uint16_t size, Escaper escaper) {
  std::string out;
  out.reserve(size);
  bool whole = EscapeInto(text, escaper, out, [size](size_t written, size_t length) {
    return written + length < size;
  });
  std::memcpy(text, out.c_str(), out.size() + 1);
  return whole;
}

}  // namespace

int EscapeJSONStringShort(char* text) {
  if (!text || !*text) return 1;
  std::string out;
  bool whole = EscapeInto(text, JsonEscape, out, [](size_t written, size_t length) {
    return written + length <= kShortEscapeLimit;
  });
  std::memcpy(text, out.c_str(), out.size() + 1);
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
