// @Name: parts and forms of hierarchical names (name_parts.h).
#include "platform/formula_fn_util.h"
#include "platform/name_parts.h"

namespace plat::formula {
namespace {

std::string Word(const std::string& cn, bool first) {
  const size_t at = first ? cn.find(' ') : cn.rfind(' ');
  if (at == std::string::npos) return cn;
  return first ? cn.substr(0, at) : cn.substr(at + 1);
}

// One name in the form `action` asks for; false for an unknown action.
bool Apply(const std::string& action, const std::string& text, std::string* out) {
  const names::Parts n = names::Parse(text);
  const std::string a = UpperAscii(action);
  if (a == "CN") *out = n.cn;
  else if (a == "ABBREVIATE") *out = names::Join(n, false);
  else if (a == "CANONICALIZE") *out = names::Join(n, true);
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
