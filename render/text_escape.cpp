// The exports' HTML escaper: the renderer's character rules without a
// renderer context, in a character set the caller names.
#include <cstring>
#include <string>

#include "html/parser/parser.h"
#include "platform/status.h"
#include "render/text_conversion.h"

namespace {

constexpr uint32_t kCharsetRoom = 10;
constexpr uint32_t kUnicodeRoom = 5;

// Appends within dest's room; a piece that does not fit is left out whole.
struct append_out {
  char* dest;
  uint32_t used;
  uint32_t size;
  bool full = false;
  void Put(const char* bytes, uint32_t n) {
    if (full || used + n + 1 > size) {
      full = true;
      return;
    }
    std::memcpy(dest + used, bytes, n);
    used += n;
    dest[used] = '\0';
  }
  void Put(const char* text) { Put(text, static_cast<uint32_t>(std::strlen(text))); }
  // Characters of one byte each: all at once where they fit, else one by
  // one as far as they go.
  void PutEach(const char* bytes, uint32_t n) {
    if (!full && used + n + 1 <= size) {
      Put(bytes, n);
      return;
    }
    for (uint32_t i = 0; i < n; ++i) Put(bytes + i, 1);
  }
};

// The character tables, loaded when the first character outside ASCII needs
// them; a table that does not load stays null, as the writers handle.
struct char_tables {
  uint16_t charset;
  bool utf8;
  bool loaded = false;
  plat::NlsInfo* unicode = nullptr;
  plat::NlsInfo* target = nullptr;
  char_tables(uint16_t set) : charset(set), utf8(set == plat::CS_UTF8) {}
  char_tables(const char_tables&) = delete;
  char_tables& operator=(const char_tables&) = delete;
  ~char_tables() {
    if (target) plat::NlsUnload(target);
    if (unicode) plat::NlsUnload(unicode);
  }
  void Load() {
    if (loaded) return;
    loaded = true;
    (void)plat::NlsLoad(plat::CS_UTF8, &unicode);
    if (!utf8) (void)plat::NlsLoad(charset, &target);
  }
};

// A byte that PutAscii copies as it stands: a character of its own that
// needs no reference, and a blank unless blanks become references.
bool CopiedAsIs(char c, bool blanks_as_nbsp) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte == ' ') return !blanks_as_nbsp;
  return byte > ' ' && byte <= 125 && byte != '"' && byte != '&' && byte != '<' && byte != '>';
}

bool Translate(const char* bytes, uint32_t n, plat::NlsInfo* info, uint32_t room, char* out,
               uint32_t* length) {
  if (!info) return false;
  *length = room;
  return plat::NlsTranslate(bytes, n, out, length,
                            plat::XLATE_SOURCE_IS_LMBCS | plat::XLATE_NO_NULL_TERMINATE,
                            info) == plat::NOERROR &&
         *length > 0 && out[0] != '?';
}

// A character outside ASCII in the target set, or as a numeric reference.
void PutCharacter(const char* bytes, uint32_t n, bool utf8, plat::NlsInfo* target,
                  plat::NlsInfo* unicode, append_out& out) {
  char translated[16];
  uint32_t length = 0;
  if (utf8 && Translate(bytes, n, unicode, kUnicodeRoom, translated, &length)) {
    out.Put(translated, length);
    return;
  }
  if (!utf8 && target && Translate(bytes, n, target, kCharsetRoom, translated, &length) &&
      Translate(bytes, n, unicode, kUnicodeRoom, translated, &length)) {
    char reference[16];
    out.Put(reference, static_cast<uint32_t>(WriteNumericCharRef(translated, length, reference) -
                                             reference));
    return;
  }
  if (Translate(bytes, n, unicode, kUnicodeRoom, translated, &length)) {
    if (utf8) {
      out.Put(translated, length);
    } else {
      char reference[16];
      out.Put(reference, static_cast<uint32_t>(
                             WriteNumericCharRef(translated, length, reference) - reference));
    }
    return;
  }
  out.Put(utf8 ? "\xEF\xBF\xBD" : "&#65533;");
}

void PutAscii(const char* text, uint32_t length, uint32_t& i, bool drop_line_ends,
              bool blanks_as_nbsp, append_out& out) {
  const char byte = text[i];
  switch (byte) {
    case '\t': out.Put(" "); break;
    case ' ':
      if (!blanks_as_nbsp) {
        out.Put(" ");
        break;
      }
      while (i < length && text[i] == ' ') {
        out.Put("&#160;");
        ++i;
      }
      --i;
      break;
    case '"': out.Put("&quot;"); break;
    case '&': out.Put("&amp;"); break;
    case '<': out.Put("&lt;"); break;
    case '>': out.Put("&gt;"); break;
    case '\r':
    case '\n':
      if (!drop_line_ends) out.Put(text + i, 1);
      break;
    case '\0': break;
    default: out.Put(text + i, 1);
  }
}

}  // namespace

void EscapeTextForHTML(RAZAviZiredod* /*session*/, uint16_t charset, const char* text,
                       uint16_t length, char* dest, uint32_t dest_size, int drop_line_ends,
                       int blanks_as_nbsp, int /*reserved1*/, int /*reserved2*/, int no_escape) {
  if (!dest || dest_size == 0) return;
  const size_t start = strnlen(dest, dest_size - 1);
  dest[start] = '\0';
  if (!text) return;
  append_out out{dest, static_cast<uint32_t>(start), dest_size};
  char_tables tables(charset);
  const bool utf8 = tables.utf8;
  for (uint32_t i = 0; i < length; ++i) {
    if (!no_escape && CopiedAsIs(text[i], blanks_as_nbsp != 0)) {
      uint32_t end = i + 1;
      while (end < length && CopiedAsIs(text[end], blanks_as_nbsp != 0)) ++end;
      out.PutEach(text + i, end - i);
      i = end - 1;
      continue;
    }
    const uint32_t n = TextCharBytes(text + i, length - i);
    const auto byte = static_cast<unsigned char>(text[i]);
    if (n > 1 || byte >= 0x80) {
      char numeric[16] = "";
      const char* name =
          utf8 ? nullptr : EntityNameFromChar(plat::NlsProcessInfo(), text + i, n, numeric);
      if (name) {
        // One piece: a reference that does not fit is left out whole.
        out.Put(("&" + std::string(numeric[0] ? numeric : name) + ";").c_str());
      } else {
        tables.Load();
        PutCharacter(text + i, n, utf8, tables.target, tables.unicode, out);
      }
      i += n - 1;
    } else if (no_escape) {
      out.Put(text + i, 1);
    } else {
      PutAscii(text, length, i, drop_line_ends != 0, blanks_as_nbsp != 0, out);
    }
  }
}
