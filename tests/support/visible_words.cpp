/*
 * Reduces an HTML page to the list of words a reader would see, and compares such lists.
 * VisibleWords walks the page once and gathers text in a single buffer, decoding references on the
 * way and putting a blank where a block element's tag stood. PlainWords then cuts that buffer at
 * white space, so words are split in one place only. The two last helpers work on finished lists,
 * to find the first expected word without a match and to show its surroundings.
 */
#include "tests/support/visible_words.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace testsupport {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Elements whose start or end parts the words around them.
bool PartsWords(const std::string& name) {
  // The names are in lower case, as ReadMarkup delivers them.
  static const std::set<std::string> kParting = {
      "address", "article", "aside", "blockquote", "body", "br", "button", "caption", "center", "dd",
      "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4",
      "h5", "h6", "header", "hr", "html", "iframe", "img", "input", "legend", "li", "main", "nav",
      "object", "ol", "option", "p", "pre", "section", "select", "table", "tbody", "td", "textarea",
      "tfoot", "th", "thead", "tr", "ul"};
  return kParting.count(name) > 0;
}

// Elements whose content a reader does not see.
bool HidesContent(const std::string& name) {
  return name == "head" || name == "title" || name == "script" || name == "style" || name == "template";
}

// Each continuation byte carries six bits and the lead byte the rest: 0xA0 becomes C2 A0, the pair
// PlainWords splits at, and 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// The character reference at `at` (which holds '&') decoded into `out`;
// the position after it. Names it does not know stay as they are.
size_t DecodeReference(std::string_view html, size_t at, std::string& out) {
  const size_t end = html.find(';', at);
  // A ';' more than 12 bytes away belongs to later text, so the '&' is taken as a plain character.
  if (end == std::string_view::npos || end - at > 12) {
    out += '&';
    return at + 1;
  }
  const std::string name(html.substr(at + 1, end - at - 1));
  uint32_t code = 0;
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    code = uint32_t(std::strtoul(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10));
  } else if (name == "nbsp") {
    code = 0xA0;
  } else if (name == "amp") {
    code = '&';
  } else if (name == "lt") {
    code = '<';
  } else if (name == "gt") {
    code = '>';
  } else if (name == "quot") {
    code = '"';
  } else if (name == "apos") {
    code = '\'';
  }
  // Zero marks an unknown name, so "&#0;" stays as written too. Only the '&' is consumed here; the
  // caller copies the rest as ordinary text.
  if (!code) {
    out += '&';
    return at + 1;
  }
  AppendUtf8(out, code);
  return end + 1;
}

// The position after the markup that starts at `at` ('<'), with the name
// of its element ("" for comments and declarations) and whether it ends
// one.
size_t ReadMarkup(std::string_view html, size_t at, std::string& name, bool& end_tag) {
  name.clear();
  end_tag = false;
  if (html.substr(at, 4) == "<!--") {
    const size_t close = html.find("-->", at + 4);
    return close == std::string_view::npos ? html.size() : close + 3;
  }
  size_t i = at + 1;
  if (i < html.size() && html[i] == '/') {
    end_tag = true;
    ++i;
  }
  const size_t start = i;
  while (i < html.size() && (std::isalnum(static_cast<unsigned char>(html[i])) || html[i] == ':' || html[i] == '-'))
    ++i;
  name = Lower(html.substr(start, i - start));
  char quote = 0;
  for (; i < html.size(); ++i) {
    if (quote) {
      if (html[i] == quote) quote = 0;
    } else if (html[i] == '"' || html[i] == '\'') {
      // Inside a named tag a quoted '>' does not end the markup, as in title="a>b". Declarations
      // have an empty name, so an apostrophe in one opens no quote.
      if (!name.empty()) quote = html[i];
    } else if (html[i] == '>') {
      return i + 1;
    }
  }
  return html.size();
}

// The position after the end tag of `name` from `at` on; npos when there
// is none.
size_t AfterEndTag(std::string_view html, size_t at, const std::string& name) {
  // Lowering the page's side lets </SCRIPT> close script. Searching on from found + 2 guarantees
  // progress and stays within the text, as "</" was found there.
  for (size_t found = html.find("</", at); found != std::string_view::npos; found = html.find("</", found + 2)) {
    if (Lower(html.substr(found + 2, name.size())) != name) continue;
    const size_t close = html.find('>', found);
    return close == std::string_view::npos ? html.size() : close + 1;
  }
  return std::string_view::npos;
}

bool IsWhiteByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

std::vector<std::string> PlainWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  const auto flush = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsWhiteByte(text[i]) || text[i] == '\0') {
      flush();
    } else if (text.substr(i, 2) == "\xC2\xA0") {
      flush();
      // Skips the second byte of the two-byte no-break space.
      ++i;
    } else {
      word += text[i];
    }
  }
  flush();
  return words;
}

std::vector<std::string> VisibleWords(std::string_view html) {
  std::string text;
  for (size_t i = 0; i < html.size();) {
    if (html[i] == '&') {
      i = DecodeReference(html, i, text);
      continue;
    }
    // A '<' opens markup only before a letter, '/', '!' or '?'; in "a < b" it is kept as text.
    if (html[i] != '<' || i + 1 >= html.size() ||
        !(std::isalpha(static_cast<unsigned char>(html[i + 1])) || html[i + 1] == '/' || html[i + 1] == '!' ||
          html[i + 1] == '?')) {
      text += html[i++];
      continue;
    }
    std::string name;
    bool end_tag = false;
    const size_t after = ReadMarkup(html, i, name, end_tag);
    const bool self_closing = after >= 2 && html[after - 2] == '/';
    i = after;
    // Start and end tags both part words: "one<br>two" gives two words, while "a<b>b</b>c" gives
    // "abc".
    if (PartsWords(name)) text += ' ';
    // Jumping to the end tag keeps a '<' or '&' in a script from being read as markup. Without an
    // end tag, what follows is read as page text.
    if (!end_tag && !self_closing && HidesContent(name)) {
      const size_t skipped = AfterEndTag(html, i, name);
      if (skipped != std::string_view::npos) i = skipped;
    }
  }
  return PlainWords(text);
}

size_t FirstWordMissingInOrder(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  size_t at = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    // Takes the earliest match and continues behind it, so a repeated word needs its own
    // occurrence: expecting a, b, a in a, x, b returns 2.
    const auto found = std::find(actual.begin() + long(at), actual.end(), expected[i]);
    if (found == actual.end()) return i;
    at = size_t(found - actual.begin()) + 1;
  }
  return std::string::npos;
}

std::string WordsAround(const std::vector<std::string>& words, size_t at, size_t span) {
  std::string out;
  // Keeps the unsigned subtraction from wrapping near the start: at 1 and span 1 in a, b, c, d
  // give "a [b] c".
  const size_t from = at > span ? at - span : 0;
  for (size_t i = from; i < words.size() && i <= at + span; ++i) out += (out.empty() ? "" : " ") + (i == at ? "[" + words[i] + "]" : words[i]);
  return out;
}

}  // namespace testsupport
