// The row-sort comparators: heading rows first in their own order, the
// others by key (text under the collation flags, or number), ties by place.
#include <cstdlib>

#include "platform/collate.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_sort.h"

namespace {

// A qsort comparator gets nothing but the two rows, so the flags are kept here, one set per
// thread; they must be set on the sorting thread before the sort.
thread_local uint16_t g_sort_collation = 0;

const rowsort_info& Row(const void* p) { return *static_cast<const rowsort_info*>(p); }

int ByPlace(const rowsort_info& a, const rowsort_info& b) {
  // Place decides ties because qsort does not promise to keep equal rows in order.
  return a.first_record < b.first_record ? -1 : a.first_record > b.first_record ? 1 : 0;
}

// Fixed rows before the others, and among themselves by place; 2 when
// neither is fixed.
int CompareFixed(const rowsort_info& a, const rowsort_info& b) {
  if (a.fixed && b.fixed) return ByPlace(a, b);
  if (a.fixed) return -1;
  if (b.fixed) return 1;
  return 2;
}

int CompareKeys(const rowsort_info& a, const rowsort_info& b) {
  // A row without a key compares as an empty text.
  const int result = plat::CollateCompare(a.key ? a.key : "", a.key ? a.key_length : 0,
                                          b.key ? b.key : "", b.key ? b.key_length : 0,
                                          g_sort_collation);
  // Cutting the result to -1, 0 or 1 lets Sorted multiply it by the direction without overflow.
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

int CompareNumbers(const rowsort_info& a, const rowsort_info& b) {
  // A missing key or one without a leading number counts as 0, so such rows tie and stay in place
  // order.
  const double x = a.key ? std::atof(a.key) : 0;
  const double y = b.key ? std::atof(b.key) : 0;
  return x < y ? -1 : x > y ? 1 : 0;
}

int Sorted(const void* pa, const void* pb, int (*compare)(const rowsort_info&, const rowsort_info&),
           int direction) {
  const rowsort_info& a = Row(pa);
  const rowsort_info& b = Row(pb);
  const int fixed = CompareFixed(a, b);
  if (fixed != 2) return fixed;
  // The direction turns only the key's result: keys 5 and 9 give -1, reversed 1, so 9 comes first.
  // Fixed rows and ties keep their order both ways.
  const int result = compare(a, b) * direction;
  return result ? result : ByPlace(a, b);
}

}  // namespace

void SetSortCollation(uint16_t flags) { g_sort_collation = flags; }
uint16_t SortCollation() { return g_sort_collation; }

int CompareSortRowsByText(const void* a, const void* b) { return Sorted(a, b, CompareKeys, 1); }
int CompareSortRowsByTextReverse(const void* a, const void* b) { return Sorted(a, b, CompareKeys, -1); }
int CompareSortRowsByNumber(const void* a, const void* b) { return Sorted(a, b, CompareNumbers, 1); }
int CompareSortRowsByNumberReverse(const void* a, const void* b) { return Sorted(a, b, CompareNumbers, -1); }
