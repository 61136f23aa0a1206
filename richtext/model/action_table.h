// The table of actions (actions.def) as the engine and the chunk's gateway
// read it: action codes by name, which codes are accepted, which rewrite the
// item, and the family of action bodies each belongs to.
#pragma once
#include <cstdint>
#include <span>

// The families of action bodies the per-record action routine dispatches to.
enum class ActionFamily : uint8_t { Value, ContainsSomething, Element, ComplexText, Attachment };

// Action codes by name.
enum : uint16_t {
#define TARNO_ACTION(name, code, modifies, family) kAction##name = (code),
#define TARNO_ACTION_RANGE(first, last, modifies, family)
#include "richtext/model/actions.def"
};

struct ActionRow {
  const char* name;
  uint16_t code;
  bool modifies;
  ActionFamily family;
};

struct ActionRange {
  uint16_t first;
  uint16_t last;
  bool modifies;  // of the codes in the range without a row
  ActionFamily family;
};

std::span<const ActionRow> ActionRows();
std::span<const ActionRange> ActionRanges();

// The row of a code; null when the code has none.
const ActionRow* FindActionRow(uint16_t code);
// The chunk's gateway accepts the code.
bool IsKnownActionCode(uint16_t code);
// The family of a code: that of its range, or, for a code outside every
// range, of the nearest range below it (Value below the first).
ActionFamily ActionFamilyOf(uint16_t code);

// 1 when the action rewrites the item.
int ActionModifies(uint16_t action_code, int32_t number1);
