// Reading paragraph strings into paragraph definitions, masks and markers.
#include "richtext/model/paragraph_string.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "KavelRTItem.h"
#include "session/session.h"

namespace {

// Turns key=value text into binary paragraph definitions and sets a marker for each attribute
// named, so that a stored 0 can be told from an attribute left out. The setting string and the
// match string run through the same parsers, each with a PabTarget that points at its own
// definition, list words and marker row. The flag masks in the output block are shared by both
// strings, and the margin keys only add bits to them. Within one string the margin keys come
// first, then layout keys, then flag words.
constexpr uint16_t kBadArgument = 1028;

// What one string writes: its definition, list words and marker row, and the
// masks shared by both strings.
struct PabTarget {
  CDPABDEFEXT* def;
  uint32_t* list_set;
  uint32_t* list_clear;
  uint32_t* markers;
  pabstring_info* out;
  // Scratch space for one value at a time: each KeyValue call may overwrite it, so a value must be
  // converted before the next key is looked up.
  char value[kOptionValueMax + 1];
};

bool KeyValue(const char* text, const char* key, PabTarget* t) {
  return GetOptionValue(text, key, t->value) != 0;
}

// A double as an integer, truncated toward zero; 0 when it is out of range.
int64_t Truncate(double value) {
  // Casting a double that int64_t cannot hold is undefined, so the limit sits just below 2^63,
  // about 9.22e18. NaN and infinity also give 0.
  if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return 0;
  return static_cast<int64_t>(value);
}

// A number held within the range of the field it is stored in: a margin
// too large or below 0 becomes the nearest value the field can hold rather
// than wrapping round to an unrelated one.
template <typename Field>
Field HeldIn(int64_t value) {
  // For example 50 inches are 72000 twips and become 65535 in a uint16_t field, while -1 inch
  // becomes 0 there but stays -1440 in a signed one.
  return static_cast<Field>(
      std::clamp<int64_t>(value, std::numeric_limits<Field>::min(), std::numeric_limits<Field>::max()));
}

uint16_t Twips16(const char* value) { return HeldIn<uint16_t>(InchesToTwips(value)); }

// Tab stops are signed 16-bit fields, so they are held at 32767 twips, about 22.75 inches.
int16_t TabTwips(const char* value) { return HeldIn<int16_t>(InchesToTwips(value)); }

// Reading stops at the first character that is not a digit: "12.5%" gives 12, and text without a
// number gives 0.
uint16_t Percent16(const char* value) { return HeldIn<uint16_t>(std::strtoll(value, nullptr, 10)); }

uint16_t SpacingCode(const char* value) {
  if (CompareAsciiNoCase(value, "DOUBLE") == 0) return 2;
  if (CompareAsciiNoCase(value, "SINGLE") == 0) return 0;
  // Any other word, and an empty value too, means one and a half.
  return 1;
}

uint16_t JustifyCode(const char* value) {
  static constexpr struct {
    const char* word;
    uint16_t code;
  } kJustify[] = {{"LEFT", 0}, {"RIGHT", 1}, {"FULL", 2}, {"JUSTIFY", 2}, {"CENTER", 3}, {"NONE", 4}};
  for (const auto& row : kJustify) {
    if (CompareAsciiNoCase(value, row.word) == 0) return row.code;
  }
  // An unknown word counts as left, and the caller still sets the justify marker.
  return 0;
}

// The shift keys of the setting string: offsets in twips, percentages
// truncated toward zero.
void ParseShiftKeys(const char* text, PabTarget* t) {
  struct ShiftKey {
    const char* key;
    int32_t pabstring_info::*field;
    bool percent;
    int marker;
  };
  static constexpr ShiftKey kShiftKeys[] = {
      {"ShiftLeftOffset=", &pabstring_info::shift_left_offset, false, kMarkShiftLeftOffset},
      {"ShiftLeftPercent=", &pabstring_info::shift_left_percent, true, kMarkShiftLeftPercent},
      {"ShiftRightOffset=", &pabstring_info::shift_right_offset, false, kMarkShiftRightOffset},
      {"ShiftRightPercent=", &pabstring_info::shift_right_percent, true, kMarkShiftRightPercent},
  };
  for (const ShiftKey& k : kShiftKeys) {
    if (!KeyValue(text, k.key, t)) continue;
    // Shifts may be negative, unlike the margins: "-0.5in" gives -720 twips and a percentage of
    // "-12.9" gives -12.
    const int64_t value =
        k.percent ? Truncate(std::strtod(t->value, nullptr)) : InchesToTwips(t->value);
    t->out->*k.field = HeldIn<int32_t>(value);
    t->markers[k.marker] = 1;
  }
}

// A margin-mode key: sets its bit in Flags2 and removes the other modes of
// that margin, in the definition and in the flags 2 masks.
void SetMarginMode(PabTarget* t, int marker, uint16_t bit, uint16_t others) {
  // Clearing the rival modes first keeps one mode per margin in the definition, so the later call
  // wins: an offset followed by a percentage leaves 0x0008 for the left margin.
  t->def->Flags2 = static_cast<uint16_t>((t->def->Flags2 & ~others) | bit);
  t->out->flags2_set |= bit;
  t->out->flags2_clear |= others;
  t->markers[marker] = 1;
  t->markers[kMarkSetMask] = 1;
  t->markers[kMarkClearMask] = 1;
}

void ParseMarginKeys(const char* text, PabTarget* t) {
  CDPABDEFEXT* def = t->def;
  if (KeyValue(text, "LEFTMARGIN=", t)) {
    def->LeftMargin = Twips16(t->value);
    t->markers[kMarkLeftMargin] = 1;
  }
  if (KeyValue(text, "RIGHTMARGIN=", t)) {
    def->RightMargin = Twips16(t->value);
    t->markers[kMarkRightMargin] = 1;
  }
  if (KeyValue(text, "LEFTMARGINFIRST=", t)) {
    def->FirstLineLeftMargin = Twips16(t->value);
    t->markers[kMarkFirstLeftMargin] = 1;
  }
  if (KeyValue(text, "LEFTMARGINOFFSET=", t)) {
    def->LeftMarginOffset = Twips16(t->value);
    SetMarginMode(t, kMarkLeftMarginMode, 0x0004, 0x0008);
  }
  // Read after the offset key, so when a string names both, both values are stored but the
  // percentage mode stays in Flags2.
  if (KeyValue(text, "LEFTMARGINPERCENT=", t)) {
    def->LeftMarginPercent = Percent16(t->value);
    SetMarginMode(t, kMarkLeftMarginMode, 0x0008, 0x0004);
  }
  // Two spellings are accepted for each key. Here the offset takes precedence: when it is present,
  // the percentage is not read at all.
  if (KeyValue(text, "FirstLeftMarginOffset=", t) || KeyValue(text, "FirstLineLeftMarginOffset=", t)) {
    def->FirstLineLeftMarginOffset = Twips16(t->value);
    SetMarginMode(t, kMarkFirstLeftMarginMode, 0x0010, 0x0020);
  } else if (KeyValue(text, "FirstLeftMarginPercent=", t) ||
             KeyValue(text, "FirstLineLeftMarginPercent=", t)) {
    def->FirstLineLeftMarginPercent = Percent16(t->value);
    SetMarginMode(t, kMarkFirstLeftMarginMode, 0x0020, 0x0010);
  }
  if (KeyValue(text, "RightMarginOffset=", t)) {
    def->RightMarginOffset = Twips16(t->value);
    // The right margin has a third mode bit, 0x0400, which both of its keys remove.
    SetMarginMode(t, kMarkRightMarginMode, 0x0040, 0x0080 | 0x0400);
  }
  if (KeyValue(text, "RightMarginPercent=", t)) {
    const uint16_t percent = Percent16(t->value);
    // A percentage of 0, which also results from negative or non-numeric text, is stored as 100;
    // the left margin percentages keep their 0.
    def->RightMarginPercent = percent ? percent : 100;
    SetMarginMode(t, kMarkRightMarginMode, 0x0080, 0x0040 | 0x0400);
  }
}

bool IsTabSeparator(char c) { return c == ',' || c == ';' || c == '"' || c == ' '; }

// The results are the two-bit codes stored in TabTypes; -1 makes ParseTabList stop reading.
int TabType(char letter) {
  switch (letter) {
    case 'L': case 'l': return 0;
    case 'R': case 'r': return 1;
    case 'C': case 'c': return 3;
    case 'D': case 'd': return 2;
    default: return -1;
  }
}

// Tab stops: entries such as "L1in, R3.5in, D5in", at most 20.
void ParseTabList(const char* value, CDPABDEFEXT* def) {
  // An empty value clears the stops and the uniform interval, which share Tab[0].
  if (!*value) {
    def->Tab[0] = 0;
    def->Tabs = 0;
    return;
  }
  uint16_t count = 0;
  const char* p = value;
  // The bound is the size of the Tab array; further entries are ignored.
  while (count < 20) {
    int type = 0;
    // An entry that begins with a digit or a point has no type letter and is a left stop.
    if (!(IsAsciiDigit(*p) || *p == '.')) {
      type = TabType(*p);
      if (type < 0) break;
      ++p;
    }
    // "L1in, R3.5in, D5in" stores 1440, 5040 and 7200, and adds 1 << 2 and 2 << 4, together 0x24,
    // to TabTypes.
    def->Tab[count] = TabTwips(p);
    // The types word has room for 16 stops; later stops stay left stops.
    if (type && count < 16) def->TabTypes |= static_cast<uint32_t>(type) << (2 * count);
    ++count;
    const char* end = p;
    while (*end && !IsTabSeparator(*end)) ++end;
    // A type letter with nothing attached to it ends the list, after its stop has been counted.
    if (end == p) break;
    while (IsTabSeparator(*end)) ++end;
    if (!*end) break;
    p = end;
  }
  def->Tabs = count;
}

void ParseLayoutKeys(const char* text, PabTarget* t) {
  CDPABDEFEXT* def = t->def;
  struct SpacingKey {
    const char* key;
    uint16_t CDPABDEFEXT::*field;
    int marker;
  };
  static constexpr SpacingKey kSpacing[] = {
      {"Above=", &CDPABDEFEXT::ParagraphSpacingBefore, kMarkAbove},
      {"Below=", &CDPABDEFEXT::ParagraphSpacingAfter, kMarkBelow},
      {"InterLine=", &CDPABDEFEXT::LineSpacing, kMarkInterLine},
  };
  for (const SpacingKey& k : kSpacing) {
    if (!KeyValue(text, k.key, t)) continue;
    def->*k.field = SpacingCode(t->value);
    t->markers[k.marker] = 1;
  }
  if (KeyValue(text, "TabInterval=", t)) {
    def->Tab[0] = TabTwips(t->value);
    // A count of 0 is what marks Tab[0] as the interval. Tabs= is read afterwards, so its stops
    // replace the interval when a string names both, and both markers are set.
    def->Tabs = 0;
    t->markers[kMarkTabInterval] = 1;
  }
  if (KeyValue(text, "Tabs=", t)) {
    ParseTabList(t->value, def);
    t->markers[kMarkTabs] = 1;
  }
  if (KeyValue(text, "Justify=", t)) {
    def->JustifyMode = JustifyCode(t->value);
    t->markers[kMarkJustify] = 1;
  }
}

}  // namespace

// "1.5in" gives 2160, since strtod stops at the unit; text without a leading number gives 0.
int64_t InchesToTwips(const char* value) { return Truncate(std::strtod(value, nullptr) * 1440.0); }

uint16_t ParseParagraphStrings(const char* ParagraphSpecs, const char* MatchParagraphSpecs, pabstring_info* out) {
  if (!ParagraphSpecs || !out) return kBadArgument;
  // Both rows are cleared up front so that a skipped string reports nothing as named. The masks
  // are left alone because they add to the caller's values.
  std::memset(out->markers, 0, sizeof(out->markers));
  const char* texts[2] = {ParagraphSpecs, MatchParagraphSpecs};
  for (int i = 0; i < 2; ++i) {
    const char* text = texts[i];
    // A null or empty match string is allowed, and so is an empty setting string; the definition
    // then stays as the caller passed it.
    if (!text || !*text) continue;
    PabTarget target{&out->definitions[i], &out->list_set[i], &out->list_clear[i], out->markers[i],
                     out, {}};
    // Both flag words must start at 0 before the margin keys run, because SetMarginMode adds its
    // bits to whatever Flags2 holds.
    target.def->Flags = 0;
    target.def->Flags2 = 0;
    // The output block has one set of shift fields, not one for each string, so the match string
    // must not write them.
    if (i == 0) ParseShiftKeys(text, &target);
    ParseMarginKeys(text, &target);
    ParseLayoutKeys(text, &target);
    ParsePabFlagWords(text, out, target.def, target.list_set, target.list_clear, target.markers);
  }
  return 0;
}

uint16_t KavelRTItem::ParseParagraphString(const char* ParagraphSpecs, const char* MatchParagraphSpecs,
                                           pabstring_info* output) {
  // The item is used only for Guarded; the parsing itself reads no item state.
  return Guarded(this, [&]() -> uint16_t {
    return ParseParagraphStrings(ParagraphSpecs, MatchParagraphSpecs, output);
  });
}
