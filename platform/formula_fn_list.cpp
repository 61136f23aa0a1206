// List functions.
#include <algorithm>
#include <cmath>

#include "platform/formula_fn_util.h"
#include "platform/formula_match.h"
#include "platform/timedate.h"

namespace plat::formula {
namespace {

// Implements the formula functions that count, cut, join, split, clean, compare and search lists.
// Each function receives its arguments already evaluated and reports failure by returning an error
// value. Subset and Unique build their results through Filter, while SameEntry is the equality
// behind Unique, IsMember and Member. The table at the end ties formula names to functions and
// argument counts, and ListFunctions hands it out.
const Value kTooLarge = Value::Error("Formula value is too large");

// Entry i of a equals entry j of b exactly (text case-sensitive).
bool SameEntry(const Value& a, size_t i, const Value& b, size_t j) {
  // Only a's kind is looked at, so both values must be of one kind: IsMember and Member check this
  // first, and Unique compares a value with itself.
  switch (a.kind) {
    case Kind::Text: return a.texts[i] == b.texts[j];
    case Kind::Number: return a.numbers[i] == b.numbers[j];
    case Kind::Time: return TimeCompare(&a.times[i], &b.times[j]) == 0;
    case Kind::Error: return false;
  }
  return false;
}

bool Contains(const Value& list, const Value& v, size_t i) {
  for (size_t j = 0; j < list.Count(); ++j)
    if (SameEntry(v, i, list, j)) return true;
  return false;
}

// Keeps the entries of v whose index `keep` accepts.
template <typename F>
Value Filter(const Value& v, F keep) {
  Value out;
  out.kind = v.kind;
  for (size_t i = 0; i < v.Count(); ++i) {
    if (!keep(i)) continue;
    if (v.kind == Kind::Text) out.texts.push_back(v.texts[i]);
    if (v.kind == Kind::Number) out.numbers.push_back(v.numbers[i]);
    if (v.kind == Kind::Time) out.times.push_back(v.times[i]);
  }
  // When nothing is kept the result is a single empty text, even if v held numbers or times.
  if (out.Count() == 0) return Value::Text("");
  return out;
}

Value Elements(Evaluator&, std::vector<Value>& args) {
  // The empty text counts as 0 elements here; @Count has no such exception.
  return Value::Number(args[0].IsEmptyText() ? 0 : static_cast<double>(args[0].Count()));
}

Value Count(Evaluator&, std::vector<Value>& args) {
  return Value::Number(static_cast<double>(args[0].Count()));
}

Value Subset(Evaluator&, std::vector<Value>& args) {
  double n;
  Value error;
  if (!FirstNumber(args[1], &n, &error)) return error;
  n = std::trunc(n);
  // Truncation comes first, so 0.5 is refused like 0. Written as a negation, the test also refuses
  // NaN, for which both comparisons are false.
  if (!(n >= 1 || n <= -1)) return ArgumentError("@Subset", "the count must not be 0");
  const size_t count = args[0].Count();
  const size_t take = ClampCount(std::fabs(n), count);
  // A negative count takes from the end: with 5 entries and -2, take is 2 and first is 3, keeping
  // indexes 3 and 4.
  const size_t first = n > 0 ? 0 : count - take;
  return Filter(args[0], [&](size_t i) { return i >= first && i < first + take; });
}

Value Implode(Evaluator&, std::vector<Value>& args) {
  std::string sep = " ";
  Value error;
  if (args.size() > 1 && !FirstText(args[1], &sep, &error)) return error;
  if (args[0].kind != Kind::Text) return TypeError(Kind::Text);
  std::string out;
  for (size_t i = 0; i < args[0].texts.size(); ++i) {
    if (i) out += sep;
    out += args[0].texts[i];
    // Checked after every entry, so a long list stops early instead of building the whole text.
    if (out.size() > kMaxValueBytes) return kTooLarge;
  }
  return Value::Text(std::move(out));
}

// @Explode(text; separators; keep empty entries; newline separates)
Value Explode(Evaluator&, std::vector<Value>& args) {
  std::string seps = " ,;";
  double keep_empty = 0, newline = 1;
  Value error;
  if (args.size() > 1 && !FirstText(args[1], &seps, &error)) return error;
  if (args.size() > 2 && !FirstNumber(args[2], &keep_empty, &error)) return error;
  if (args.size() > 3 && !FirstNumber(args[3], &newline, &error)) return error;
  // Newline is added to the caller's own separators too, unless the fourth argument is 0. Each
  // character of seps separates by itself.
  if (newline != 0) seps += "\n";
  if (args[0].kind != Kind::Text) return TypeError(Kind::Text);
  std::vector<std::string> out;
  for (const auto& s : args[0].texts) {
    size_t start = 0;
    // i runs one past the last character so that the end of the text closes the final piece.
    // "a,,b" gives "a" and "b", or "a", "" and "b" when empty entries are kept.
    for (size_t i = 0; i <= s.size(); ++i) {
      if (i < s.size() && seps.find(s[i]) == std::string::npos) continue;
      if (i > start || keep_empty != 0) out.push_back(s.substr(start, i - start));
      if (out.size() > kMaxEntries) return kTooLarge;
      start = i + 1;
    }
  }
  return Value::Texts(std::move(out));
}

Value Trim(Evaluator&, std::vector<Value>& args) {
  if (args[0].kind != Kind::Text) return args[0];
  std::vector<std::string> out;
  for (const auto& s : args[0].texts) {
    std::string t;
    for (char c : s) {
      // Drops leading spaces and all but the first of a run, so at most one trailing space is left
      // to remove below. Entries that end up empty are left out.
      if (c == ' ' && (t.empty() || t.back() == ' ')) continue;
      t.push_back(c);
    }
    if (!t.empty() && t.back() == ' ') t.pop_back();
    if (!t.empty()) out.push_back(std::move(t));
  }
  return Value::Texts(std::move(out));
}

Value Unique(Evaluator& ev, std::vector<Value>& args) {
  const Value& v = args[0];
  // The pairwise comparison is paid for before it starts: 100 entries charge 625. The first of
  // equal entries stays, in its original place.
  ev.Charge(v.Count() * v.Count() / 16);
  return Filter(v, [&](size_t i) {
    for (size_t j = 0; j < i; ++j)
      if (SameEntry(v, i, v, j)) return false;
    return true;
  });
}

// @Replace(list; from list; to list): whole entries.
Value Replace(Evaluator&, std::vector<Value>& args) {
  const Value &src = args[0], &from = args[1], &to = args[2];
  if (src.kind != Kind::Text || from.kind != Kind::Text || to.kind != Kind::Text)
    return TypeError(Kind::Text);
  std::vector<std::string> out;
  for (const auto& s : src.texts) {
    auto hit = std::find(from.texts.begin(), from.texts.end(), s);
    if (hit == from.texts.end()) {
      out.push_back(s);
    } else {
      const size_t i = static_cast<size_t>(hit - from.texts.begin());
      // Entries pair up by position, and a from entry without a partner replaces with "": from
      // "a":"b" and to "x" turn "b" into "".
      out.push_back(i < to.texts.size() ? to.texts[i] : "");
    }
  }
  return Value::Texts(std::move(out));
}

// True asks that every entry of v is in the list, false that none is. The two are not opposites:
// for "a":"c" against "a":"b" both give false.
template <bool member>
Value IsMember(Evaluator& ev, std::vector<Value>& args) {
  const Value &v = args[0], &list = args[1];
  if (v.kind != list.kind) return TypeError(v.kind);
  ev.Charge(v.Count() * list.Count() / 16);
  for (size_t i = 0; i < v.Count(); ++i)
    if (Contains(list, v, i) != member) return Value::Bool(false);
  return Value::Bool(true);
}

Value Member(Evaluator&, std::vector<Value>& args) {
  const Value &v = args[0], &list = args[1];
  if (v.kind != list.kind) return TypeError(v.kind);
  // Only the first entry of v is searched for; the result is its 1-based position, or 0 when
  // absent.
  for (size_t j = 0; j < list.Count(); ++j)
    if (SameEntry(v, 0, list, j)) return Value::Number(static_cast<double>(j + 1));
  return Value::Number(0);
}

Value Matches(Evaluator&, std::vector<Value>& args) {
  std::string pattern;
  Value error;
  if (!FirstText(args[1], &pattern, &error)) return error;
  if (args[0].kind != Kind::Text) return TypeError(Kind::Text);
  for (const auto& s : args[0].texts) {
    // The first matching entry decides, so an error from a later entry is never reached.
    switch (MatchPattern(s, pattern)) {
      case MatchResult::Match: return Value::Bool(true);
      case MatchResult::NoMatch: break;
      case MatchResult::BadPattern: return ArgumentError("@Matches", "the pattern is malformed");
      case MatchResult::TooLarge: return ArgumentError("@Matches", "the text is too long to match");
    }
  }
  return Value::Bool(false);
}

// The two numbers are the fewest and most arguments. The functions index args on the strength of
// them, so change both together.
constexpr FunctionInfo kRows[] = {
    {"@Elements", 1, 1, Elements, nullptr, false},
    {"@Count", 1, 1, Count, nullptr, false},
    {"@Subset", 2, 2, Subset, nullptr, false},
    {"@Implode", 1, 2, Implode, nullptr, false},
    {"@Explode", 1, 4, Explode, nullptr, false},
    {"@Trim", 1, 1, Trim, nullptr, false},
    {"@Unique", 1, 1, Unique, nullptr, false},
    {"@Replace", 3, 3, Replace, nullptr, false},
    {"@IsMember", 2, 2, IsMember<true>, nullptr, false},
    {"@IsNotMember", 2, 2, IsMember<false>, nullptr, false},
    {"@Member", 2, 2, Member, nullptr, false},
    {"@Matches", 2, 2, Matches, nullptr, false},
};

}  // namespace

std::span<const FunctionInfo> ListFunctions() { return kRows; }

}  // namespace plat::formula
