// Functions about values and the language itself: kinds of values, marks
// (@Nothing, @DeleteField, @Unavailable), @Set and @Eval.
#include "platform/formula_compiler.h"
#include "platform/formula_fn_util.h"

namespace plat::formula {
namespace {

template <Kind kind>
Value IsKind(Evaluator&, std::vector<Value>& args) {
  return Value::Bool(args[0].kind == kind);
}

// More than one entry.
Value IsList(Evaluator&, std::vector<Value>& args) { return Value::Bool(args[0].Count() > 1); }

Value Nothing(Evaluator&, std::vector<Value>&) { return Value::Marked(Mark::Nothing); }
Value RemoveField(Evaluator&, std::vector<Value>&) { return Value::Marked(Mark::RemoveField); }

// @Set("name"; value): a temporary variable named by a text.
Value Set(Evaluator& ev, std::vector<Value>& args) {
  std::string name;
  Value error;
  if (!FirstText(args[0], &name, &error)) return error;
  if (name.empty()) return ArgumentError("@Set", "the variable name is empty");
  ev.SetVariable(name, args[1]);
  return std::move(args[1]);
}

// @Eval(formula text): compiled and run here, with this evaluation's
// variables; each entry of a list in turn, the last one's value kept.
Value Eval(Evaluator& ev, std::vector<Value>& args) {
  if (args[0].kind != Kind::Text) return TypeError(Kind::Text);
  Value last;
  for (const auto& text : args[0].texts) {
    Formula formula;
    ParseError error;
    ev.Charge(text.size() / 32);
    if (!Parse(text, &formula, &error)) return Value::Error("@Eval: " + error.message);
    last = ev.RunNested(formula);
    if (last.IsError()) break;
  }
  return last;
}

constexpr FunctionInfo kRows[] = {
    {"@IsText", 1, 1, IsKind<Kind::Text>, nullptr, false},
    {"@IsNumber", 1, 1, IsKind<Kind::Number>, nullptr, false},
    {"@IsTime", 1, 1, IsKind<Kind::Time>, nullptr, false},
    {"@IsList", 1, 1, IsList, nullptr, false},
    {"@Nothing", 0, 0, Nothing, nullptr, false},
    {"@DeleteField", 0, 0, RemoveField, nullptr, false},
    {"@Unavailable", 0, 0, RemoveField, nullptr, false},
    {"@Set", 2, 2, Set, nullptr, false},
    {"@Eval", 1, 1, Eval, nullptr, false},
};

}  // namespace

std::span<const FunctionInfo> LanguageFunctions() { return kRows; }

}  // namespace plat::formula
