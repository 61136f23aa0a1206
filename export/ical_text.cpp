// iCalendar content lines: escaping, folding and line ends.
#include "export/ical_text.h"

#include <algorithm>
#include <cstdio>

// Raw text becomes calendar output in stages: a value is escaped or stripped, may be cut by
// characters or bytes, and is then folded as part of a whole line. Escaping has to come before
// folding, because the folder takes a line break still in its input for an existing fold. The
// functions share no state; the last one works on open files and only repairs line ends.
std::string EscapeICalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case ';': out += "\\;"; break;
      case ',': out += "\\,"; break;
      case '\n': out += "\\n"; break;
      // A CR before LF adds nothing, since the LF writes the escape; a lone CR writes it itself.
      case '\r':
        if (i + 1 >= text.size() || text[i + 1] != '\n') out += "\\n";
        break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    }
  }
  return out;
}

std::string ICalParameterText(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '"' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  return out;
}

namespace {

size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

size_t Utf8PrefixBytes(std::string_view text, size_t characters) {
  size_t at = 0;
  for (; characters && at < text.size(); --characters)
    at += std::min(Utf8Length(static_cast<unsigned char>(text[at])), text.size() - at);
  return at;
}

size_t ICalValueCut(std::string_view value, size_t limit) {
  if (limit >= value.size()) return value.size();
  size_t at = limit;
  while (at > 0 && (static_cast<unsigned char>(value[at]) & 0xC0) == 0x80) --at;
  // An odd run of backslashes means the cut would part an escape: `a\,` cut at 2 goes back to 1,
  // while two backslashes cut at 2 stay whole.
  size_t backslashes = 0;
  while (backslashes < at && value[at - 1 - backslashes] == '\\') ++backslashes;
  if (backslashes % 2) --at;
  while (at > 0 && (value[at - 1] == '\r' || value[at - 1] == '\n')) --at;
  return at;
}

void AppendICalLine(std::string& out, std::string_view line) {
  size_t column = 0;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '\r' && i + 1 < line.size() && line[i + 1] == '\n') {
      out += kICalEol;
      i += 2;
      column = 0;
      continue;
    }
    if (line[i] == '\n') {  // a fold given with LF alone
      out += kICalEol;
      ++i;
      column = 0;
      continue;
    }
    size_t n = Utf8Length(static_cast<unsigned char>(line[i]));
    if (i + n > line.size()) n = line.size() - i;
    if (column + n > kICalLineOctets) {
      // The fold's space fills the first column, so a continuation holds 74 more octets.
      out += "\r\n ";
      column = 1;
    }
    out.append(line.substr(i, n));
    column += n;
    i += n;
  }
  out += kICalEol;
}

bool CopyICalWithCRLF(std::FILE* from, std::FILE* to) {
  std::rewind(from);
  char block[8192];
  std::string converted;
  // Kept across blocks, so a CR ending one block and an LF starting the next stay one pair.
  char previous = 0;
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, from)) > 0) {
    converted.clear();
    for (size_t i = 0; i < n; ++i) {
      if (block[i] == '\n' && previous != '\r') converted += '\r';
      converted += block[i];
      previous = block[i];
    }
    if (std::fwrite(converted.data(), 1, converted.size(), to) != converted.size()) return false;
  }
  return !std::ferror(from);
}
