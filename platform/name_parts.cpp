/*
 * Takes a hierarchical name apart at its slashes and puts the parts together again, with or
 * without labels. Parse reads the text as flat when it has neither '/' nor '=', by labels when it
 * has an '=', and by position otherwise. Join relies on the flat flag that Parse sets and returns
 * such a name without a label.
 */
#include "platform/name_parts.h"

namespace plat::names {
namespace {

// Yields at least one part, even for empty text, so Parse may call front(); "a//b" gives "a", ""
// and "b".
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + 1)
    parts.push_back(s.substr(start, at - start));
  parts.push_back(s.substr(start));
  return parts;
}

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

Parts Parse(const std::string& text) {
  Parts n;
  if (text.find('/') == std::string::npos && text.find('=') == std::string::npos) {
    n.cn = text;
    return n;
  }
  n.flat = false;
  std::vector<std::string> parts = Split(text, '/');
  if (text.find('=') != std::string::npos) {
    for (const auto& p : parts) {
      const size_t eq = p.find('=');
      const std::string label = eq == std::string::npos ? "" : UpperAscii(p.substr(0, eq));
      const std::string value = eq == std::string::npos ? p : p.substr(eq + 1);
      if (label == "CN") n.cn = value;
      else if (label == "OU") n.ous.push_back(value);
      else if (label == "O") n.o = value;
      else if (label == "C") n.c = value;
      else if (n.cn.empty()) n.cn = value;
    }
    return n;
  }
  n.cn = parts.front();
  // "Ann Lee/US" has only two parts, so "US" goes to o and not to c.
  if (parts.size() >= 3 && parts.back().size() == 2) {
    n.c = parts.back();
    parts.pop_back();
  }
  if (parts.size() >= 2) {
    n.o = parts.back();
    parts.pop_back();
  }
  // The pops above never take the first part, so begin() + 1 is valid; "Ann Lee/Sales/Acme/US"
  // leaves "Sales" for ous.
  n.ous.assign(parts.begin() + 1, parts.end());
  return n;
}

std::string Join(const Parts& n, bool labels) {
  if (n.flat) return n.cn;
  std::string out = (labels ? "CN=" : "") + n.cn;
  for (const auto& ou : n.ous) out += (labels ? "/OU=" : "/") + ou;
  if (!n.o.empty()) out += (labels ? "/O=" : "/") + n.o;
  if (!n.c.empty()) out += (labels ? "/C=" : "/") + n.c;
  return out;
}

}  // namespace plat::names
