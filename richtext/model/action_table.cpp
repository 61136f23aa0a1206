// The table of actions, and the checks that keep its rows and ranges apart.
#include "richtext/model/action_table.h"

#include <iterator>

namespace {

// Expands actions.def twice, into rows for single codes and into ranges of codes, and answers
// lookups in both by linear search. A code's own row decides whether the action modifies, and its
// range answers where no row exists. Acceptance and family come from the ranges alone. The
// static_assert runs the consistency check at compile time, so the lookups can rely on ascending,
// disjoint ranges and on one row per code.
constexpr ActionRow kRows[] = {
#define TARNO_ACTION(name, code, modifies, family) {#name, (code), (modifies) != 0, ActionFamily::family},
#define TARNO_ACTION_RANGE(first, last, modifies, family)
#include "richtext/model/actions.def"
};

constexpr ActionRange kRanges[] = {
#define TARNO_ACTION(name, code, modifies, family)
#define TARNO_ACTION_RANGE(first, last, modifies, family) {(first), (last), (modifies) != 0, ActionFamily::family},
#include "richtext/model/actions.def"
};

constexpr const ActionRange* RangeOf(uint16_t code) {
  for (const ActionRange& range : kRanges)
    if (code >= range.first && code <= range.last) return &range;
  return nullptr;
}

// Ranges ascend without overlap; every row lies in a range of its family;
// no code has two rows.
constexpr bool TableIsConsistent() {
  for (size_t i = 0; i < std::size(kRanges); ++i) {
    if (kRanges[i].first > kRanges[i].last) return false;
    // Comparing with the previous range is enough because the ranges must ascend: 10-19 followed
    // by 19-25 fails, followed by 20-25 passes.
    if (i && kRanges[i].first <= kRanges[i - 1].last) return false;
  }
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const ActionRange* range = RangeOf(kRows[i].code);
    if (!range || range->family != kRows[i].family) return false;
    for (size_t j = 0; j < i; ++j)
      if (kRows[j].code == kRows[i].code) return false;
  }
  return true;
}
static_assert(TableIsConsistent(), "actions.def: overlapping ranges, a row outside its range or family, or a code twice");

}  // namespace

std::span<const ActionRow> ActionRows() { return kRows; }
std::span<const ActionRange> ActionRanges() { return kRanges; }

const ActionRow* FindActionRow(uint16_t code) {
  for (const ActionRow& row : kRows)
    if (row.code == code) return &row;
  return nullptr;
}

bool IsKnownActionCode(uint16_t code) { return RangeOf(code) != nullptr; }

ActionFamily ActionFamilyOf(uint16_t code) {
  ActionFamily family = ActionFamily::Value;
  for (const ActionRange& range : kRanges) {
    // Stopping here needs the ascending order. With ranges 10-19 and 30-39, code 25 keeps the
    // family of 10-19.
    if (range.first > code) break;
    family = range.family;
  }
  return family;
}

int ActionModifies(uint16_t code, int32_t number1) {
  // The reading twins of the matching methods run as LinkMatching and RegexLink.
  if (code == kActionLinkMatching && number1 == kActionKeywordMatching) return 0;
  // Both pairs must be tested before the row lookup, which sees the code alone and not number1.
  if (code == kActionRegexLink && number1 == kActionRegexKeywords) return 0;
  // A row overrides the flag of the range around it.
  if (const ActionRow* row = FindActionRow(code)) return row->modifies ? 1 : 0;
  const ActionRange* range = RangeOf(code);
  return range && range->modifies ? 1 : 0;
}
