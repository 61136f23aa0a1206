// Functions of the user interface. The platform has none: nothing is shown
// and nobody answers, so each gives what an untouched dialog or a command
// that ran would give.
#include "platform/formula_fn_util.h"

namespace plat::formula {
namespace {

// Commands do nothing and report success; their arguments are not evaluated.
Value Command(Evaluator&, const Node&) { return Value::Bool(true); }

Value StatusBar(Evaluator&, std::vector<Value>&) { return Value::Bool(true); }

// @Prompt(style; title; prompt [; default [; choices]]): [Ok], [YesNo] and
// [YesNoCancel] answer 1 (their default button, "Yes" or "OK"); every other
// style answers its default, or "" without one.
Value Prompt(Evaluator&, std::vector<Value>& args) {
  if (args[0].kind != Kind::Text) return TypeError(Kind::Text);
  for (const auto& style : args[0].texts) {
    const std::string s = UpperAscii(style);
    if (s == "OK" || s == "YESNO" || s == "YESNOCANCEL") return Value::Bool(true);
  }
  if (args.size() > 3) return std::move(args[3]);
  return Value::Text("");
}

constexpr FunctionInfo kRows[] = {
    {"@Command", 1, kVariadic, nullptr, Command, false},
    {"@PostedCommand", 1, kVariadic, nullptr, Command, false},
    {"@StatusBar", 1, 1, StatusBar, nullptr, false},
    {"@Prompt", 1, kVariadic, Prompt, nullptr, false},
};

}  // namespace

std::span<const FunctionInfo> UiFunctions() { return kRows; }

}  // namespace plat::formula
