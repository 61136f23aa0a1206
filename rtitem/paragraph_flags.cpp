// The flag words of paragraph strings.
#include <cstring>

#include "richtext/model/model.h"
#include "session/session.h"

namespace {

// Turns the flag words of a paragraph string into bits. A word with a plus or minus sign goes to a
// set or clear mask, and a bare word goes straight into the paragraph definition; list words fill
// two masks of their own. ParsePabFlagWords runs the passes in a fixed order over the same text,
// each pass looking up its table's words through WordForm. A marker is raised for each kind of
// output that was touched.
enum class FlagField { kFlags, kFlags2, kFlags3 };

struct FlagWord {
  const char* word;
  FlagField field;
  uint16_t bit;
};

// TABLE_FLAGS covers two bits, 0x0002 and 0x0004, so it has the same effect as KEEP_WITH_NEXT and
// KEEP_TOGETHER given together.
constexpr FlagWord kFlagWords[] = {
    {"PAGINATE_BEFORE", FlagField::kFlags, 0x0001},
    {"KEEP_WITH_NEXT", FlagField::kFlags, 0x0002},
    {"KEEP_TOGETHER", FlagField::kFlags, 0x0004},
    {"TABLE_FLAGS", FlagField::kFlags, 0x0006},
    {"PROPAGATE", FlagField::kFlags, 0x0008},
    {"HIDE_READ", FlagField::kFlags, 0x0010},
    {"HIDE_EDIT", FlagField::kFlags, 0x0020},
    {"HIDE_PRINT", FlagField::kFlags, 0x0040},
    {"DISPLAY_RIGHT", FlagField::kFlags, 0x0080},
    {"HIDE_COPY", FlagField::kFlags, 0x0200},
    {"HIDE_IF", FlagField::kFlags, 0x0800},
    {"HIDE_PREVIEW_READ", FlagField::kFlags, 0x2000},
    {"HIDE_PREVIEW_EDIT", FlagField::kFlags, 0x4000},
    {"HIDE_NOTES", FlagField::kFlags, 0x8000},
    {"HIDE_WEB", FlagField::kFlags2, 0x0001},
    {"RTL", FlagField::kFlags2, 0x4000},
    {"HIDE_EMBEDDED", FlagField::kFlags3, 0x0001},
    {"HIDE_MOBILE", FlagField::kFlags3, 0x0002},
    {"LAYER_USES_RM", FlagField::kFlags3, 0x0004},
};

// The partner is the bit of the other mode for the same margin; choosing one mode has to clear the
// other.
struct MarginModeWord {
  const char* word;
  uint16_t bit;
  uint16_t partner;
};

constexpr MarginModeWord kMarginModeWords[] = {
    {"LM_OFFSET", 0x0004, 0x0008},  {"LM_PERCENT", 0x0008, 0x0004},
    {"LMF_OFFSET", 0x0010, 0x0020}, {"LMF_PERCENT", 0x0020, 0x0010},
    {"RM_OFFSET", 0x0040, 0x0080},  {"RM_PERCENT", 0x0080, 0x0040},
};

struct ListWord {
  const char* word;
  uint32_t value;
};

// Evaluated in this order: of several bare list words the last here wins.
constexpr ListWord kListWords[] = {
    {"LIST_TYPE", 0x001},        {"BULLET", 0x002},           {"NUMBERED_LIST", 0x004},
    {"CHECKED_LIST", 0x008},     {"CIRCLE_LIST", 0x010},      {"SQUARE_LIST", 0x020},
    {"UNCHECKED_LIST", 0x040},   {"LOWER_ALPHA_LIST", 0x080}, {"LOWER_ROMAN_LIST", 0x100},
    {"UPPER_ALPHA_LIST", 0x200}, {"UPPER_ROMAN_LIST", 0x400},
};

// The first occurrence of the word (any case) that stands alone: not after
// a letter, digit or underscore and not before a letter or digit, at the
// start of the text as anywhere else, so BULLETS never counts as BULLET.
const char* FindFlagWord(const char* text, const char* word) {
  const size_t length = std::strlen(word);
  // A rejected hit moves the search on by one character. For BULLET in "BULLETS +BULLET" the first
  // hit fails on the S behind it and the second is returned.
  for (const char* at = FindNoCase(text, word); at; at = FindNoCase(at + 1, word)) {
    const char before = at > text ? at[-1] : ' ';
    if (IsAsciiAlnum(before) || before == '_') continue;
    if (!IsAsciiAlnum(at[length])) return at;
  }
  return nullptr;
}

// The form of a found word: ' ' bare, '+' or '-'.
char WordForm(const char* text, const char* word) {
  // Only the first standalone occurrence decides the form: "+RTL -RTL" counts as '+', and the
  // later word is not looked at.
  const char* at = FindFlagWord(text, word);
  if (!at) return '\0';
  const char before = at > text ? at[-1] : ' ';
  return (before == '+' || before == '-') ? before : ' ';
}

struct FlagTargets {
  uint16_t* set;
  uint16_t* clear;
};

FlagTargets MasksOf(FlagField field, pabstring_info* out) {
  switch (field) {
    case FlagField::kFlags: return {&out->flags_set, &out->flags_clear};
    case FlagField::kFlags2: return {&out->flags2_set, &out->flags2_clear};
    default: return {&out->flags3_set, &out->flags3_clear};
  }
}

void SetDefinitionBit(CDPABDEFEXT* def, FlagField field, uint16_t bit) {
  switch (field) {
    case FlagField::kFlags: def->Flags |= bit; break;
    case FlagField::kFlags2: def->Flags2 |= bit; break;
    default: def->Flags3 |= bit; break;
  }
}

// "-KEEP_TOGETHER" adds 0x0004 to flags_clear, "+KEEP_TOGETHER" adds it to flags_set, and the bare
// word adds it to def->Flags. Bits are only ORed in, so whatever the caller left in these fields
// stays.
void ParsePlainWords(const char* text, pabstring_info* out, CDPABDEFEXT* def, uint32_t* markers) {
  for (const FlagWord& w : kFlagWords) {
    const char form = WordForm(text, w.word);
    if (!form) continue;
    const FlagTargets masks = MasksOf(w.field, out);
    if (form == '+') {
      *masks.set |= w.bit;
      markers[kMarkSetMask] = 1;
    } else if (form == '-') {
      *masks.clear |= w.bit;
      markers[kMarkClearMask] = 1;
    } else {
      SetDefinitionBit(def, w.field, w.bit);
      markers[kMarkFlags] = 1;
    }
  }
}

void ParseMarginModeWords(const char* text, pabstring_info* out, CDPABDEFEXT* def,
                          uint32_t* markers) {
  for (const MarginModeWord& w : kMarginModeWords) {
    const char form = WordForm(text, w.word);
    if (!form) continue;
    // Marked for all three forms, because each of them puts a bit into the clear mask: its own for
    // '-', the partner's otherwise.
    markers[kMarkClearMask] = 1;
    if (form == '-') {
      out->flags2_clear |= w.bit;
      continue;
    }
    // "+LM_PERCENT" clears 0x0004 and sets 0x0008, so the offset mode does not stay on beside it.
    // "-LM_PERCENT" has already left the loop body and touches only 0x0008.
    out->flags2_clear |= w.partner;
    if (form == '+') {
      out->flags2_set |= w.bit;
      markers[kMarkSetMask] = 1;
    } else {
      def->Flags2 |= w.bit;
      markers[kMarkFlags] = 1;
    }
  }
}

void ParseListWords(const char* text, uint32_t* list_set, uint32_t* list_clear, uint32_t* markers) {
  uint32_t set = 0;
  uint32_t clear = 0;
  for (const ListWord& w : kListWords) {
    const char form = WordForm(text, w.word);
    if (!form) continue;
    if (form == '-') {
      clear |= w.value;
      markers[kMarkListClear] = 1;
    } else {
      // A bare word replaces what was collected so far, a '+' word adds to it, in table order and
      // not text order. "+BULLET CHECKED_LIST +CIRCLE_LIST" goes 0x002, 0x008, 0x018. The clear
      // mask is gathered separately and is not affected.
      set = form == '+' ? (set | w.value) : w.value;
      markers[kMarkListSet] = 1;
    }
  }
  *list_set = set;
  *list_clear = clear;
}

}  // namespace

void ParsePabFlagWords(const char* text, pabstring_info* out, CDPABDEFEXT* def,
                       uint32_t* list_set, uint32_t* list_clear, uint32_t* markers) {
  ParsePlainWords(text, out, def, markers);
  ParseMarginModeWords(text, out, def, markers);
  // Has to follow the plain words, whose bare forms have just put bits into def->Flags, so that
  // these are wiped too. Flags2, Flags3 and the signed masks keep their bits.
  if (FindNoCase(text, "NO_FLAGS")) {
    markers[kMarkFlags] = 1;
    def->Flags = 0;
  }
  ParseListWords(text, list_set, list_clear, markers);
}
