// Number functions.
#include <algorithm>
#include <cmath>

#include "platform/formula_fn_util.h"

namespace plat::formula {
namespace {

// Computes totals, extremes and roundings over number lists, and publishes the functions through
// the table at the end. Sum flattens the lists of all its arguments into one total, while the
// mapping functions work entry by entry on the first argument. Wrong kinds and a zero factor are
// answered as error values. The calls share no state.
Value Sum(Evaluator&, std::vector<Value>& args) {
  double total = 0;
  for (const auto& a : args) {
    if (a.kind != Kind::Number) return TypeError(Kind::Number);
    for (double d : a.numbers) total += d;
  }
  return Value::Number(total);
}

// One argument: the extreme of its list; two: pair by pair.
template <bool largest>
Value Extreme(Evaluator&, std::vector<Value>& args) {
  auto pick = [](double a, double b) { return largest ? std::max(a, b) : std::min(a, b); };
  // All kinds are checked first, because the code below indexes the number lists directly.
  for (const auto& a : args)
    if (a.kind != Kind::Number) return TypeError(Kind::Number);
  if (args.size() == 1) {
    // Starting from the first entry and not from 0 keeps a list of only negative numbers right;
    // the list must not be empty.
    double best = args[0].numbers[0];
    for (double d : args[0].numbers) best = pick(best, d);
    return Value::Number(best);
  }
  const Value &a = args[0], &b = args[1];
  std::vector<double> out;
  const size_t n = std::max(a.numbers.size(), b.numbers.size());
  // The shorter list repeats its last entry: the larger of 1:5:9 and 4 is 4:5:9.
  for (size_t k = 0; k < n; ++k)
    out.push_back(pick(a.numbers[std::min(k, a.numbers.size() - 1)],
                       b.numbers[std::min(k, b.numbers.size() - 1)]));
  return Value::Numbers(std::move(out));
}

Value Abs(Evaluator&, std::vector<Value>& args) {
  return MapNumbers(args[0], [](double d) { return std::fabs(d); });
}

Value Round(Evaluator&, std::vector<Value>& args) {
  double factor = 1;
  Value error;
  if (args.size() > 1 && !FirstNumber(args[1], &factor, &error)) return error;
  if (factor == 0) return ArgumentError("@Round", "the factor must not be 0");
  // Rounds to the nearest multiple of the factor: 8 by 5 is 1.6, then 2, then 10. std::round takes
  // halves away from zero, so -2.5 by 1 gives -3.
  return MapNumbers(args[0], [&](double d) { return std::round(d / factor) * factor; });
}

Value Integer(Evaluator&, std::vector<Value>& args) {
  // Truncation goes toward zero: -2.7 gives -2, where a floor would give -3.
  return MapNumbers(args[0], [](double d) { return std::trunc(d); });
}

constexpr FunctionInfo kRows[] = {
    {"@Sum", 1, kVariadic, Sum, nullptr, false},
    {"@Max", 1, 2, Extreme<true>, nullptr, false},
    {"@Min", 1, 2, Extreme<false>, nullptr, false},
    {"@Abs", 1, 1, Abs, nullptr, false},
    {"@Round", 1, 2, Round, nullptr, false},
    {"@Integer", 1, 1, Integer, nullptr, false},
};

}  // namespace

std::span<const FunctionInfo> NumberFunctions() { return kRows; }

}  // namespace plat::formula
