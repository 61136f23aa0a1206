// Loops: @For, @While, @DoWhile and @Transform. Their bodies are statements:
// the first error value ends the loop and becomes the result. Every round
// counts against the evaluation's budget of work, so no loop runs forever.
#include "platform/formula_fn_util.h"

namespace plat::formula {
namespace {

// Evaluates a condition; false with *error set when it is not a number.
bool Holds(Evaluator& ev, const Node& condition, Value* error) {
  return Truth(ev.Eval(condition), error);
}

// Runs kids [first, last) as statements; false with *error at the first error.
bool Body(Evaluator& ev, const Node& call, size_t first, size_t last, Value* error) {
  for (size_t i = first; i < last; ++i) {
    Value v = ev.Eval(call.kids[i]);
    if (v.IsError()) {
      *error = std::move(v);
      return false;
    }
  }
  return true;
}

// @For(initialise; condition; increment; statement [; statement ...])
Value For(Evaluator& ev, const Node& call) {
  Value error = ev.Eval(call.kids[0]);
  if (error.IsError()) return error;
  for (;;) {
    ev.Charge(1);
    error = Value();
    const bool go = Holds(ev, call.kids[1], &error);
    if (error.IsError()) return error;
    if (!go) return Value::Bool(true);
    if (!Body(ev, call, 3, call.kids.size(), &error)) return error;
    Value step = ev.Eval(call.kids[2]);
    if (step.IsError()) return step;
  }
}

// @While(condition; statement [; statement ...])
Value While(Evaluator& ev, const Node& call) {
  for (;;) {
    ev.Charge(1);
    Value error;
    const bool go = Holds(ev, call.kids[0], &error);
    if (error.IsError()) return error;
    if (!go) return Value::Bool(true);
    if (!Body(ev, call, 1, call.kids.size(), &error)) return error;
  }
}

// @DoWhile(statement [; statement ...]; condition)
Value DoWhile(Evaluator& ev, const Node& call) {
  const size_t last = call.kids.size() - 1;
  for (;;) {
    ev.Charge(1);
    Value error;
    if (!Body(ev, call, 0, last, &error)) return error;
    const bool go = Holds(ev, call.kids[last], &error);
    if (error.IsError()) return error;
    if (!go) return Value::Bool(true);
  }
}

// Appends the entries of v to out (of one kind); false for another kind.
bool AppendEntries(Value* out, const Value& v) {
  if (out->Count() == 0) {
    *out = v;
    out->mark = Mark::None;
    return true;
  }
  if (out->kind != v.kind) return false;
  out->texts.insert(out->texts.end(), v.texts.begin(), v.texts.end());
  out->numbers.insert(out->numbers.end(), v.numbers.begin(), v.numbers.end());
  out->times.insert(out->times.end(), v.times.begin(), v.times.end());
  return true;
}

// @Transform(list; "variable"; formula): the formula's value for each entry,
// the entries for which it gives @Nothing left out. The variable names each
// entry in turn and afterwards holds what it held before.
Value Transform(Evaluator& ev, const Node& call) {
  Value list = ev.Eval(call.kids[0]);
  if (list.IsError()) return list;
  Value name_value = ev.Eval(call.kids[1]);
  std::string name;
  Value error;
  if (!FirstText(name_value, &name, &error)) return error;
  if (name.empty()) return ArgumentError("@Transform", "the variable name is empty");
  Value saved;
  const bool had = ev.FindVariable(name, &saved);
  Value out;  // no entries yet
  size_t bytes = 0;
  for (size_t i = 0; i < list.Count() && !out.IsError(); ++i) {
    ev.SetVariable(name, list.At(i));
    Value v = ev.Eval(call.kids[2]);
    bytes += v.Bytes();
    if (v.IsError()) {
      out = std::move(v);
    } else if (v.mark != Mark::Nothing && !AppendEntries(&out, v)) {
      out = TypeError(out.kind);
    } else if (out.Count() > kMaxEntries || bytes > kMaxValueBytes) {
      out = Value::Error("Formula value is too large");
    }
  }
  if (had) {
    ev.SetVariable(name, std::move(saved));
  } else {
    ev.EraseVariable(name);
  }
  if (!out.IsError() && out.Count() == 0) return Value::Text("");
  return out;
}

constexpr FunctionInfo kRows[] = {
    {"@For", 4, kVariadic, nullptr, For, false},
    {"@While", 2, kVariadic, nullptr, While, false},
    {"@DoWhile", 2, kVariadic, nullptr, DoWhile, false},
    {"@Transform", 3, 3, nullptr, Transform, false},
};

}  // namespace

std::span<const FunctionInfo> LoopFunctions() { return kRows; }

}  // namespace plat::formula
