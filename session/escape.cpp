// Escapers for JSON string values and HTML text. They walk the text by
// characters of its set: in the Notes multibyte set the bytes of a
// multibyte character (a group byte below 32, trail bytes that may equal a
// quote, a slash or a backslash) pass unchanged; only characters that stand
// alone are escaped.
#include "session/escape.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/charset.h"

namespace {

// The Notes set writes a control character other than tab, line feed and
// carriage return as this group byte followed by the character plus 0x20.
constexpr unsigned char kControlGroup = 0x0F;
constexpr unsigned char kControlOffset = 0x20;

// One character of the text: its bytes, and the character it stands for
// when that is a single character the escapers may change (else -1).
struct character_info {
  size_t bytes;
  int single;
};

// Reads texts by characters of the Notes set, or as UTF-8 (whose
// multibyte characters hold no byte below 128, so every byte below 128
// stands alone).
class CharacterReader {
 public:
  CharacterReader(const char* text, size_t length, EscapeSet set)
      : text_(text), set_(set), whole_(set == EscapeSet::kNotes ? WholeLength(text, length) : length) {}

  character_info At(size_t at) const {
    const auto* p = reinterpret_cast<const unsigned char*>(text_ + at);
    // Bytes of a character cut off at the end stand alone.
    if (set_ == EscapeSet::kUtf8 || at >= whole_) return {1, p[0]};
    const size_t bytes = plat::NlsCharBytes(plat::NlsProcessInfo(), text_ + at, uint32_t(whole_ - at));
    if (bytes <= 1) return {1, p[0]};
    if (bytes == 2 && p[0] == kControlGroup && p[1] >= kControlOffset && p[1] < 2 * kControlOffset)
      return {2, p[1] - kControlOffset};
    // A character outside the basic plane is a pair of units: the first
    // half ends no whole character.
    const std::string_view rest(text_ + at, whole_ - at);
    if (plat::WholeCharacterLength(plat::NlsProcessInfo(), rest, bytes) == 0)
      return {bytes + plat::NlsCharBytes(plat::NlsProcessInfo(), text_ + at + bytes, uint32_t(rest.size() - bytes)),
              -1};
    return {bytes, -1};
  }

 private:
  static size_t WholeLength(const char* text, size_t length) {
    return plat::WholeCharacterLength(plat::NlsProcessInfo(), std::string_view(text, length), length);
  }

  const char* text_;
  EscapeSet set_;
  size_t whole_;
};

// The escape of one character in a JSON string, written into out (at most 6
// characters); returns its length, or 0 when the character passes unchanged.
size_t JsonEscape(int c, char* out) {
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
      if (c >= 0 && c < 0x20) return static_cast<size_t>(std::snprintf(out, 7, "\\u%04x", c));
      return 0;
  }
  std::memcpy(out, fixed, 2);
  return 2;
}

// The escape of one character in HTML; 0 when it passes unchanged.
size_t HtmlEscape(int c, char* out) {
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

using Escaper = size_t (*)(int, char*);

// The escaped form of the character at `at` into piece (at most 8 bytes);
// its length. `taken` gets the bytes of the text it stands for.
size_t EscapePiece(const CharacterReader& reader, const char* text, size_t at, Escaper escaper, char* piece,
                   size_t* taken) {
  const character_info c = reader.At(at);
  *taken = c.bytes;
  const size_t length = c.single >= 0 ? escaper(c.single, piece) : 0;
  if (length) return length;
  std::memcpy(piece, text + at, c.bytes);
  return c.bytes;
}

// Escapes text into out while each piece fits: `room(written, piece)` says
// whether a piece of that length may still be written (the caller's buffer
// holds every byte room allows, and the terminator). Returns true when the
// whole text was taken.
template <typename Room>
bool EscapeInto(const char* text, EscapeSet set, Escaper escaper, char* out, Room room) {
  const size_t length = std::strlen(text);
  const CharacterReader reader(text, length, set);
  size_t written = 0;
  bool whole = true;
  char piece[8];
  for (size_t at = 0; at < length;) {
    size_t taken = 0;
    const size_t piece_length = EscapePiece(reader, text, at, escaper, piece, &taken);
    if (!room(written, piece_length)) {
      whole = false;
      break;
    }
    std::memcpy(out + written, piece, piece_length);
    written += piece_length;
    at += taken;
  }
  out[written] = '\0';
  return whole;
}

// Escapes text in place within a buffer of size bytes; a piece is taken when
// it leaves room for the terminator. Without memory for the work copy the
// text stays as it is and false is returned.
bool EscapeInPlace(char* text, uint16_t size, EscapeSet set, Escaper escaper) {
  char* out = static_cast<char*>(std::malloc(size));
  if (!out) return false;
  bool whole = EscapeInto(text, set, escaper, out, [size](size_t written, size_t length) {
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
  bool whole = EscapeInto(text, EscapeSet::kNotes, JsonEscape, out, [](size_t written, size_t length) {
    return written + length <= kShortEscapeLimit;
  });
  std::memcpy(text, out, std::strlen(out) + 1);
  return whole ? 1 : 0;
}

int EscapeJSONStringInPlace(char* text, uint16_t size, EscapeSet set) {
  if (!text || !*text || size == 0) return 1;
  if (size < 3) {
    text[0] = '\0';
    return 0;
  }
  return EscapeInPlace(text, size, set, JsonEscape) ? 1 : 0;
}

std::string JSONEscaped(std::string_view text, EscapeSet set) {
  text = text.substr(0, text.find('\0'));
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  const CharacterReader reader(text.data(), text.size(), set);
  char piece[8];
  for (size_t at = 0; at < text.size();) {
    size_t taken = 0;
    const size_t length = EscapePiece(reader, text.data(), at, JsonEscape, piece, &taken);
    out.append(piece, length);
    at += taken;
  }
  return out;
}

void WriteJSONStringToFile(const char* text, FILE* file) {
  if (!file || !text || !*text) return;
  const size_t length = std::strlen(text);
  const CharacterReader reader(text, length, EscapeSet::kNotes);
  char area[512];
  size_t used = 0;
  for (size_t at = 0; at < length;) {
    size_t taken = 0;
    used += EscapePiece(reader, text, at, JsonEscape, area + used, &taken);
    at += taken;
    if (used > 500) {
      std::fwrite(area, 1, used, file);
      used = 0;
    }
  }
  if (used) std::fwrite(area, 1, used, file);
}

char* EscapeHTMLInPlace(char* text, uint16_t size) {
  if (!text || !*text || size == 0) return text;
  EscapeInPlace(text, size, EscapeSet::kNotes, HtmlEscape);
  return text;
}
