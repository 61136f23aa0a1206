// Control, truth and error functions.
#include <cmath>

#include "platform/formula_fn_util.h"

namespace plat::formula {

// On failure `*out` is left as it was and `*error` is filled: an incoming error value is passed on
// unchanged, so its own message survives, and other kinds give a type error. For a list only the
// first entry counts.
bool FirstNumber(const Value& v, double* out, Value* error) {
  if (v.kind != Kind::Number) {
    *error = v.IsError() ? v : TypeError(Kind::Number);
    return false;
  }
  *out = v.numbers.front();
  return true;
}

bool FirstText(const Value& v, std::string* out, Value* error) {
  if (v.kind != Kind::Text) {
    *error = v.IsError() ? v : TypeError(Kind::Text);
    return false;
  }
  *out = v.texts.front();
  return true;
}

Value ArgumentError(const char* function, const char* what) {
  return Value::Error(std::string("Invalid argument for ") + function + ": " + what);
}

// Cuts toward zero, so 2.9 gives 2 and 0.9 or -3 gives 0. The limit is compared as a double before
// the cast, because casting a double too large for size_t is undefined.
size_t ClampCount(double d, size_t limit) {
  const double whole = std::trunc(d);
  if (!(whole > 0)) return 0;  // NaN too
  if (whole >= static_cast<double>(limit)) return limit;
  return static_cast<size_t>(whole);
}

// The fraction is dropped before the range test: with `lo` 0, -0.5 passes as 0. NaN fails the
// test, and `*out` is written only on success.
bool WholeInRange(double d, double lo, double hi, int* out) {
  const double whole = std::trunc(d);
  if (!(whole >= lo && whole <= hi)) return false;
  *out = static_cast<int>(whole);
  return true;
}

namespace {

Value True(Evaluator&, std::vector<Value>&) { return Value::Bool(true); }
Value False(Evaluator&, std::vector<Value>&) { return Value::Bool(false); }

// @If(condition; value; [condition; value; ...] else-value)
Value If(Evaluator& ev, const Node& call) {
  if (call.kids.size() % 2 == 0) return ArgumentError("@If", "an odd number of arguments is required");
  // Steps over condition and value pairs and stops before the else-value: with 5 arguments `i` is
  // 0, then 2, and the fifth is left for the last line.
  for (size_t i = 0; i + 1 < call.kids.size(); i += 2) {
    Value error;
    const bool holds = Truth(ev.Eval(call.kids[i]), &error);
    if (error.IsError()) return error;
    // Only the chosen value is evaluated, so assignments or @Return in the other branches have no
    // effect.
    if (holds) return ev.Eval(call.kids[i + 1]);
  }
  return ev.Eval(call.kids.back());
}

// Each argument is a statement: the first error ends @Do with it.
Value Do(Evaluator& ev, const Node& call) {
  Value last;
  for (const auto& k : call.kids) {
    last = ev.Eval(k);
    if (last.IsError()) break;
  }
  return last;
}

// @IfError(value [; alternate]): the alternate ("") in place of an error.
Value IfError(Evaluator&, std::vector<Value>& args) {
  if (!args[0].IsError()) return std::move(args[0]);
  return args.size() > 1 ? std::move(args[1]) : Value::Text("");
}

// Needs no return statement, as Evaluator::Return is [[noreturn]].
Value Return(Evaluator& ev, std::vector<Value>& args) { ev.Return(std::move(args[0])); }

Value Error(Evaluator&, std::vector<Value>&) { return Value::Error("@Error"); }

// Validation formulas: @Success passes, @Failure(message) gives the message.
Value Failure(Evaluator&, std::vector<Value>& args) { return ToText(args[0]); }
Value IsError(Evaluator&, std::vector<Value>& args) { return Value::Bool(args[0].IsError()); }

// Only sets a mark that Outcome reports as `deleted`; the formula runs on afterwards.
Value DeleteDocument(Evaluator& ev, std::vector<Value>&) {
  ev.MarkDeleted();
  return Value::Bool(true);
}

// @If and @Do fill the slot that takes the call's node, since they decide which arguments to
// evaluate; the others take values.
constexpr FunctionInfo kRows[] = {
    {"@All", 0, 0, True, nullptr, false},
    {"@True", 0, 0, True, nullptr, false},
    {"@Yes", 0, 0, True, nullptr, false},
    {"@False", 0, 0, False, nullptr, false},
    {"@Success", 0, 0, True, nullptr, false},
    {"@Failure", 1, 1, Failure, nullptr, false},
    {"@No", 0, 0, False, nullptr, false},
    {"@If", 3, kVariadic, nullptr, If, false},
    {"@Do", 1, kVariadic, nullptr, Do, false},
    {"@Return", 1, 1, Return, nullptr, true},
    {"@Error", 0, 0, Error, nullptr, false},
    {"@IsError", 1, 1, IsError, nullptr, true},
    {"@IfError", 1, 2, IfError, nullptr, true},
    {"@DeleteDocument", 0, 0, DeleteDocument, nullptr, false},
};

}  // namespace

std::span<const FunctionInfo> ControlFunctions() { return kRows; }

}  // namespace plat::formula
