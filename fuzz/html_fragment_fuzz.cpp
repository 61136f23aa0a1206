// Fuzz entry point of HTML fragments made well-formed: pass-through HTML of
// a document printed back as XHTML. What comes back is ASCII, and as XML
// it balances: every start tag outside quotes has its end tag, and
// attributes as XML has them; comments
// and processing instructions are as XML and HTML readers both read them;
// the word that marks the fragment's end while it is printed is gone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "html/parser/parser.h"

namespace {

// The comment at `at` ends at its first "--", which is followed by ">"
// (XML), and does not begin with ">" or "->", which end it at once for an
// HTML reader. Answers where it ends, or npos.
size_t CommentEnd(const std::string& xhtml, size_t at) {
  const size_t text = at + 4;
  if (xhtml.compare(text, 1, ">") == 0 || xhtml.compare(text, 2, "->") == 0) return std::string::npos;
  const size_t close = xhtml.find("--", text);
  if (close == std::string::npos || xhtml.compare(close, 3, "-->") != 0) return std::string::npos;
  return close;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsNameChar(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == ':';
}

// The processing instruction at `at` begins with a name, followed by a
// blank or its "?>".
bool InstructionHasName(const std::string& xhtml, size_t at) {
  size_t end = at + 2;
  if (end >= xhtml.size() || !(IsAsciiLetter(xhtml[end]) || xhtml[end] == '_' || xhtml[end] == ':')) return false;
  while (end < xhtml.size() && IsNameChar(xhtml[end])) ++end;
  return end < xhtml.size() && (xhtml[end] == ' ' || xhtml[end] == '\n' || xhtml.compare(end, 2, "?>") == 0);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The attributes of the start tag from `at` to its ">" at `end` are as XML
// has them: blank, name, "=", quoted value, then a blank or "/" at most.
bool AttributesWellFormed(const std::string& xhtml, size_t at, size_t end) {
  while (at < end && !IsBlank(xhtml[at])) ++at;  // the element's name
  for (;;) {
    while (at < end && IsBlank(xhtml[at])) ++at;
    if (at == end || (xhtml[at] == '/' && at + 1 == end)) return true;
    if (!IsAsciiLetter(xhtml[at]) && xhtml[at] != '_' && xhtml[at] != ':') return false;
    while (at < end && IsNameChar(xhtml[at])) ++at;
    if (at + 1 >= end || xhtml[at] != '=' || (xhtml[at + 1] != '"' && xhtml[at + 1] != '\'')) return false;
    const size_t close = xhtml.find(xhtml[at + 1], at + 2);
    if (close == std::string::npos || close >= end || xhtml.find('<', at + 2) < close) return false;
    at = close + 1;
    if (at < end && !IsBlank(xhtml[at]) && xhtml[at] != '/') return false;
  }
}

// Start and end tags of the printed text balance, names in order; comments,
// CDATA sections and attribute values are passed over.
bool Balanced(const std::string& xhtml) {
  std::vector<std::string> open;
  for (size_t at = xhtml.find('<'); at != std::string::npos; at = xhtml.find('<', at + 1)) {
    if (xhtml.compare(at, 4, "<!--") == 0) {
      at = CommentEnd(xhtml, at);
      if (at == std::string::npos) return false;
      continue;
    }
    if (xhtml.compare(at, 2, "<?") == 0) {
      if (!InstructionHasName(xhtml, at)) return false;
      at = xhtml.find("?>", at);
      if (at == std::string::npos) return false;
      continue;
    }
    if (xhtml.compare(at, 9, "<![CDATA[") == 0) {
      at = xhtml.find("]]>", at);
      if (at == std::string::npos) return false;
      continue;
    }
    if (at + 1 >= xhtml.size() || xhtml[at + 1] == '!' || xhtml[at + 1] == '?') continue;
    const bool closing = xhtml[at + 1] == '/';
    size_t end = at + 1;
    char quote = 0;
    for (; end < xhtml.size(); ++end) {
      const char c = xhtml[end];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (end >= xhtml.size()) return false;
    const size_t name_start = at + (closing ? 2 : 1);
    const std::string name = xhtml.substr(name_start, xhtml.find_first_of(" \t\r\n/>", name_start) - name_start);
    if (closing) {
      if (open.empty() || open.back() != name) return false;
      open.pop_back();
    } else if (!AttributesWellFormed(xhtml, at + 1, end)) {
      return false;
    } else if (xhtml[end - 1] != '/') {
      open.push_back(name);
    }
    at = end;
  }
  return open.empty();
}

// The word that marks the fragment's end while it is printed is taken out
// again: where the fragment holds no "q" (nor a reference, which may spell
// one), none of it is left.
bool EndMarkLeft(std::string_view html, const std::string& xhtml) {
  if (html.find_first_of("qQ&") != std::string_view::npos) return false;
  std::string lower(xhtml);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower.find("qfragmentend") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  std::string xhtml;
  if (!HtmlFragmentAsXhtml(html, xhtml)) return 0;  // refused: the caller writes the text escaped
  for (const char c : xhtml)
    if (static_cast<unsigned char>(c) > 0x7F) __builtin_trap();
  if (!Balanced(xhtml)) __builtin_trap();
  if (EndMarkLeft(html, xhtml)) __builtin_trap();
  return 0;
}
