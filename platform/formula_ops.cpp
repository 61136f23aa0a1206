// Operators with the language's list rules: lists combine pair by pair, the
// shorter list's last entry standing in for its missing ones; a permuted
// operator combines every entry of the left list with every entry of the
// right (the left list's first entry with each of the right, then its
// second ...); a comparison is true when any pair compares true.
#include <algorithm>
#include <cmath>

#include "platform/formula_eval.h"
#include "platform/timedate.h"

namespace plat::formula {
namespace {

// How the entries of two lists pair up.
struct Pairing {
  size_t na, nb;
  bool permuted;

  size_t Count() const { return permuted ? na * nb : std::max(na, nb); }
  // Calls f(i, j) for every pair; i, j index a and b.
  template <typename F>
  void Each(F f) const {
    if (permuted) {
      for (size_t i = 0; i < na; ++i)
        for (size_t j = 0; j < nb; ++j) f(i, j);
      return;
    }
    for (size_t k = 0; k < Count(); ++k) f(std::min(k, na - 1), std::min(k, nb - 1));
  }
};

TIMEDATE AddSeconds(TIMEDATE td, double seconds) {
  // TimeAdjust takes whole seconds; split large offsets into days.
  const double days = std::trunc(seconds / 86400.0);
  const double rest = seconds - days * 86400.0;
  // a result out of range keeps the time given
  if (std::fabs(days) < 2e9) (void)TimeAdjust(&td, static_cast<int>(rest), 0, 0, static_cast<int>(days), 0, 0);
  return td;
}

Value Arithmetic(Op op, const Value& a, const Value& b, const Pairing& pairs) {
  if (a.kind == Kind::Text && b.kind == Kind::Text && op == Op::Add) {
    std::vector<std::string> out;
    size_t bytes = 0;
    pairs.Each([&](size_t i, size_t j) {
      bytes += a.texts[i].size() + b.texts[j].size();
      if (bytes <= kMaxValueBytes) out.push_back(a.texts[i] + b.texts[j]);
    });
    if (bytes > kMaxValueBytes) return Value::Error("Formula value is too large");
    return Value::Texts(std::move(out));
  }
  if (a.kind == Kind::Number && b.kind == Kind::Number) {
    std::vector<double> out;
    bool divided_by_zero = false;
    pairs.Each([&](size_t i, size_t j) {
      const double x = a.numbers[i], y = b.numbers[j];
      switch (op) {
        case Op::Add: out.push_back(x + y); break;
        case Op::Sub: out.push_back(x - y); break;
        case Op::Mul: out.push_back(x * y); break;
        default:
          if (y == 0) divided_by_zero = true;
          out.push_back(y == 0 ? 0 : x / y);
      }
    });
    if (divided_by_zero) return Value::Error("Division by zero");
    return Value::Numbers(std::move(out));
  }
  if (a.kind == Kind::Time && b.kind == Kind::Time && op == Op::Sub) {
    std::vector<double> out;
    pairs.Each([&](size_t i, size_t j) { out.push_back(TimeDifference(&a.times[i], &b.times[j])); });
    return Value::Numbers(std::move(out));
  }
  const bool time_plus = (op == Op::Add || op == Op::Sub) && a.kind == Kind::Time && b.kind == Kind::Number;
  const bool plus_time = op == Op::Add && a.kind == Kind::Number && b.kind == Kind::Time;
  if (time_plus || plus_time) {
    std::vector<TIMEDATE> out;
    pairs.Each([&](size_t i, size_t j) {
      const TIMEDATE& t = time_plus ? a.times[i] : b.times[j];
      const double n = time_plus ? b.numbers[j] : a.numbers[i];
      out.push_back(AddSeconds(t, op == Op::Sub ? -n : n));
    });
    return Value::Times(std::move(out));
  }
  if (op == Op::Add && a.kind == Kind::Text) return TypeError(Kind::Text);
  return TypeError(a.kind == Kind::Time ? Kind::Time : Kind::Number);
}

Value Concatenate(const Value& a, const Value& b) {
  if (a.kind != b.kind) return TypeError(a.kind);
  if (a.Count() + b.Count() > kMaxEntries) return Value::Error("Formula value is too large");
  Value out = a;
  out.texts.insert(out.texts.end(), b.texts.begin(), b.texts.end());
  out.numbers.insert(out.numbers.end(), b.numbers.begin(), b.numbers.end());
  out.times.insert(out.times.end(), b.times.begin(), b.times.end());
  return out;
}

// -1, 0, 1 for one pair of entries of one kind.
int CompareEntries(const Value& a, size_t i, const Value& b, size_t j) {
  switch (a.kind) {
    case Kind::Text: return CompareNoCase(a.texts[i], b.texts[j]);
    case Kind::Number: return a.numbers[i] < b.numbers[j] ? -1 : a.numbers[i] > b.numbers[j] ? 1 : 0;
    case Kind::Time: return TimeCompare(&a.times[i], &b.times[j]);
    case Kind::Error: return 0;
  }
  return 0;
}

bool Holds(Op op, int c) {
  switch (op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Gt: return c > 0;
    case Op::Le: return c <= 0;
    default: return c >= 0;
  }
}

Value Comparison(Op op, const Value& a, const Value& b, const Pairing& pairs) {
  if (a.kind != b.kind) return TypeError(a.kind);
  bool any = false;
  pairs.Each([&](size_t i, size_t j) {
    if (!any && Holds(op, CompareEntries(a, i, b, j))) any = true;
  });
  return Value::Bool(any);
}

}  // namespace

Value ApplyUnary(Op op, const Value& v) {
  if (v.IsError()) return v;
  if (op == Op::Not) {
    Value error;
    const bool t = Truth(v, &error);
    return error.IsError() ? error : Value::Bool(!t);
  }
  if (v.kind != Kind::Number) return TypeError(Kind::Number);
  if (op == Op::Plus) return v;
  Value out = v;
  for (double& d : out.numbers) d = -d;
  return out;
}

Value ApplyBinary(Op op, const Value& a, const Value& b) {
  if (a.IsError()) return a;
  if (b.IsError()) return b;
  const Pairing pairs{a.Count(), b.Count(), IsPermuted(op)};
  if (pairs.Count() > kMaxEntries) return Value::Error("Formula value is too large");
  op = BaseOp(op);
  switch (LevelOf(op)) {
    case Level::List: return Concatenate(a, b);
    case Level::Compare: return Comparison(op, a, b, pairs);
    case Level::Logic: {
      Value error;
      const bool x = Truth(a, &error);
      if (error.IsError()) return error;
      const bool y = Truth(b, &error);
      if (error.IsError()) return error;
      return Value::Bool(op == Op::And ? (x && y) : (x || y));
    }
    default: return Arithmetic(op, a, b, pairs);
  }
}

}  // namespace plat::formula
