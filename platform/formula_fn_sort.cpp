// @Sort(list [; order [; expression]]). Order keywords: [Ascending] (the
// default) or [Descending]; [CaseSensitive] (the default) or
// [CaseInsensitive]; [AccentSensitive] (the default) or [AccentInsensitive];
// [PitchSensitive] and [PitchInsensitive] (no effect: the platform's texts
// have no pitch); [CustomSort]: the expression, with $A and $B naming two
// entries, is true when $A goes after $B. The sort keeps equal entries in
// their order, and any expression gives some order of the same entries.
#include <algorithm>

#include "platform/collate.h"
#include "platform/formula_fn_util.h"
#include "platform/timedate.h"

namespace plat::formula {
namespace {

struct Order {
  bool descending = false;
  uint16_t collation = COLLATE_CASE_SENSITIVE | COLLATE_ACCENT_SENSITIVE;
  bool custom = false;
};

bool ReadOrder(const Value& keywords, Order* order) {
  if (keywords.kind != Kind::Text) return false;
  for (const auto& k : keywords.texts) {
    const std::string word = UpperAscii(k);
    if (word == "ASCENDING") order->descending = false;
    else if (word == "DESCENDING") order->descending = true;
    else if (word == "CASESENSITIVE") order->collation |= COLLATE_CASE_SENSITIVE;
    else if (word == "CASEINSENSITIVE") order->collation &= ~COLLATE_CASE_SENSITIVE;
    else if (word == "ACCENTSENSITIVE") order->collation |= COLLATE_ACCENT_SENSITIVE;
    else if (word == "ACCENTINSENSITIVE") order->collation &= ~COLLATE_ACCENT_SENSITIVE;
    else if (word == "CUSTOMSORT") order->custom = true;
    else if (word != "PITCHSENSITIVE" && word != "PITCHINSENSITIVE" && !word.empty()) return false;
  }
  return true;
}

// Entry i compared with entry j: <0, 0, >0.
int Compare(const Value& list, size_t i, size_t j, uint16_t collation) {
  switch (list.kind) {
    case Kind::Number: {
      const double a = list.numbers[i], b = list.numbers[j];
      return a < b ? -1 : a > b ? 1 : 0;
    }
    case Kind::Time: return TimeCompare(&list.times[i], &list.times[j]);
    default: {
      const std::string &a = list.texts[i], &b = list.texts[j];
      return CollateCompare(a.data(), static_cast<uint32_t>(a.size()), b.data(),
                            static_cast<uint32_t>(b.size()), collation);
    }
  }
}

// A stable merge sort of indices by `after(x, y)`: x goes after y. It reads
// only within its ranges whatever `after` answers; false when `after` failed.
template <typename After>
bool MergeSort(std::vector<size_t>& idx, After after) {
  std::vector<size_t> buffer(idx.size());
  for (size_t width = 1; width < idx.size(); width *= 2) {
    for (size_t lo = 0; lo < idx.size(); lo += 2 * width) {
      const size_t mid = std::min(lo + width, idx.size()), hi = std::min(lo + 2 * width, idx.size());
      size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) {
        bool right_first = false;
        if (!after(idx[a], idx[b], &right_first)) return false;
        buffer[out++] = right_first ? idx[b++] : idx[a++];
      }
      while (a < mid) buffer[out++] = idx[a++];
      while (b < hi) buffer[out++] = idx[b++];
    }
    idx.swap(buffer);
  }
  return true;
}

Value Pick(const Value& list, const std::vector<size_t>& idx) {
  Value out;
  out.kind = list.kind;
  for (size_t i : idx) {
    if (list.kind == Kind::Text) out.texts.push_back(list.texts[i]);
    if (list.kind == Kind::Number) out.numbers.push_back(list.numbers[i]);
    if (list.kind == Kind::Time) out.times.push_back(list.times[i]);
  }
  return out;
}

Value Sort(Evaluator& ev, const Node& call) {
  Value list = ev.Eval(call.kids[0]);
  if (list.IsError()) return list;
  Order order;
  if (call.kids.size() > 1) {
    Value keywords = ev.Eval(call.kids[1]);
    if (keywords.IsError()) return keywords;
    if (!ReadOrder(keywords, &order)) return ArgumentError("@Sort", "unknown keyword");
  }
  if (order.custom && call.kids.size() < 3) return ArgumentError("@Sort", "[CustomSort] needs an expression");
  std::vector<size_t> idx(list.Count());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  Value failure;
  Value saved_a, saved_b;
  const bool had_a = ev.FindVariable("$A", &saved_a), had_b = ev.FindVariable("$B", &saved_b);
  const bool sorted = MergeSort(idx, [&](size_t x, size_t y, bool* goes_after) {
    ev.Charge(1);
    if (!order.custom) {
      const int c = Compare(list, x, y, order.collation);
      *goes_after = order.descending ? c < 0 : c > 0;
      return true;
    }
    ev.SetVariable("$A", list.At(x));
    ev.SetVariable("$B", list.At(y));
    *goes_after = Truth(ev.Eval(call.kids[2]), &failure);
    return !failure.IsError();
  });
  if (order.custom) {
    had_a ? ev.SetVariable("$A", std::move(saved_a)) : ev.EraseVariable("$A");
    had_b ? ev.SetVariable("$B", std::move(saved_b)) : ev.EraseVariable("$B");
  }
  if (!sorted) return failure;
  return Pick(list, idx);
}

constexpr FunctionInfo kRows[] = {
    {"@Sort", 1, 3, nullptr, Sort, false},
};

}  // namespace

std::span<const FunctionInfo> SortFunctions() { return kRows; }

}  // namespace plat::formula
