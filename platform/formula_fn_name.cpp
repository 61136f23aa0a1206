// @Name: parts and forms of hierarchical names. A name is canonical
// ("CN=Ann Lee/OU=Sales/O=Acme/C=US"), abbreviated ("Ann Lee/Sales/Acme/US";
// a last part of two letters after three or more parts is the country), or
// flat ("Ann Lee").
#include "platform/formula_fn_util.h"

namespace plat::formula {
namespace {

struct Name {
  std::string cn, o, c;
  std::vector<std::string> ous;  // nearest to the common name first
  bool flat = true;
};

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + 1)
    parts.push_back(s.substr(start, at - start));
  parts.push_back(s.substr(start));
  return parts;
}

Name ParseName(const std::string& text) {
  Name n;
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
  if (parts.size() >= 3 && parts.back().size() == 2) {
    n.c = parts.back();
    parts.pop_back();
  }
  if (parts.size() >= 2) {
    n.o = parts.back();
    parts.pop_back();
  }
  n.ous.assign(parts.begin() + 1, parts.end());
  return n;
}

std::string Join(const Name& n, bool labels) {
  if (n.flat) return n.cn;
  std::string out = (labels ? "CN=" : "") + n.cn;
  for (const auto& ou : n.ous) out += (labels ? "/OU=" : "/") + ou;
  if (!n.o.empty()) out += (labels ? "/O=" : "/") + n.o;
  if (!n.c.empty()) out += (labels ? "/C=" : "/") + n.c;
  return out;
}

std::string Word(const std::string& cn, bool first) {
  const size_t at = first ? cn.find(' ') : cn.rfind(' ');
  if (at == std::string::npos) return cn;
  return first ? cn.substr(0, at) : cn.substr(at + 1);
}

// One name in the form `action` asks for; false for an unknown action.
bool Apply(const std::string& action, const std::string& text, std::string* out) {
  const Name n = ParseName(text);
  const std::string a = UpperAscii(action);
  if (a == "CN") *out = n.cn;
  else if (a == "ABBREVIATE") *out = Join(n, false);
  else if (a == "CANONICALIZE") *out = Join(n, true);
  else if (a == "O") *out = n.o;
  else if (a == "C") *out = n.c;
  else if (a == "G") *out = Word(n.cn, true);
  else if (a == "S") *out = Word(n.cn, false);
  else if (a.size() == 3 && a.starts_with("OU") && a[2] >= '1' && a[2] <= '4') {
    const size_t i = static_cast<size_t>(a[2] - '1');
    *out = i < n.ous.size() ? n.ous[i] : "";
  } else {
    return false;
  }
  return true;
}

Value NameFunction(Evaluator&, std::vector<Value>& args) {
  std::string action;
  Value error;
  if (!FirstText(args[0], &action, &error)) return error;
  if (args[1].kind != Kind::Text) return TypeError(Kind::Text);
  std::vector<std::string> out;
  for (const auto& t : args[1].texts) {
    std::string one;
    if (!Apply(action, t, &one)) return ArgumentError("@Name", "unknown action");
    out.push_back(std::move(one));
  }
  return Value::Texts(std::move(out));
}

constexpr FunctionInfo kRows[] = {
    {"@Name", 2, 2, NameFunction, nullptr, false},
};

}  // namespace

std::span<const FunctionInfo> NameFunctions() { return kRows; }

}  // namespace plat::formula
