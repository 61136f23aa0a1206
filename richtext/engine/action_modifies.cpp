// Which action codes rewrite the item.
#include "richtext/engine/action.h"

namespace {

// Method codes that only read.
constexpr uint16_t kReadOnlyMethods[] = {
    2365, 2367, 2368, 2369, 2370, 2371, 2398, 2400, 2401, 2402, 2403, 2407, 2408, 2414, 2418,
    2419, 2420, 2421, 2427, 2431, 2432, 2435, 2436, 2444, 2804, 2818, 2823, 2825, 2826,
};
// Internal codes that modify.
constexpr uint16_t kModifyingInternal[] = {4,  6,  8,  10, 17, 19, 21, 23, 25, 30, 32, 34, 40,
                                           42, 44, 48, 49, 54, 55, 68, 69, 71, 72, 88, 89};

// Takes the array by reference so N comes from the table itself; a code added to a table needs no
// count changed.
template <size_t N>
bool Contains(const uint16_t (&list)[N], uint16_t code) {
  for (uint16_t value : list)
    if (value == code) return true;
  return false;
}

bool IsMethodCode(uint16_t code) {
  return (code >= 2351 && code <= 2449) || (code >= 2801 && code <= 2828) || code == 2834 ||
         code == 2835;
}

}  // namespace

// Returns 1 when the code rewrites the item, else 0. The two checks on number1 come first because
// the tables see only the code; with another number1 these codes fall through to them.
int ActionModifies(uint16_t code, int32_t number1) {
  if (code == kActionLinkMatching && number1 == kActionKeywordMatchingRead) return 0;
  if (code == kActionRegexLink && number1 == kActionRegexLinkRead) return 0;
  // A method code counts as modifying unless listed: 2365 gives 0, 2366 gives 1.
  if (IsMethodCode(code)) return Contains(kReadOnlyMethods, code) ? 0 : 1;
  if ((code >= 2301 && code <= 2348) || (code >= 2601 && code <= 2659)) return 0;
  // Here the default is reversed: 10 gives 1, an unlisted 11 gives 0.
  return Contains(kModifyingInternal, code) ? 1 : 0;
}
