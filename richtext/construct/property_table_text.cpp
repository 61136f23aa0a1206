// Table properties written back as property text: the extension record, the
// begin record of a table without one, the tab record and the row cycle.
#include <cstring>

#include "richtext/construct/font_spec.h"
#include "richtext/construct/property_output.h"
#include "richtext/construct/property_text.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/table_records.h"

using namespace construct_detail;

namespace {

namespace te = table_extension;
namespace tb = table_begin;
namespace tt = table_tabs;

// A key and value in the keyed form ("Key=value "), or the value alone.
void Pair(PropertyText out, const char* key, const char* value, bool value_only) {
  // The keyed form ends in a blank so that pairs can follow one another; the bare value gets none.
  if (value_only) AppendProperty(out, "%s", value);
  else AppendProperty(out, "%s=%s ", key, value);
}

// Null means the display is not an animated one, which RowDisplay takes as its signal to try the
// other kinds.
const char* Transition(uint8_t display) {
  switch (display) {
    case te::kAdvanceOnClick: return "ADVANCE_ON_CLICK";
    case te::kContinually: return "CONTINUALLY";
    case te::kOnce: return "ONCE";
    case te::kOnceOnClick: return "ONCE_ON_CLICK";
    default: return nullptr;
  }
}

// Turns the display byte into its word, trying the animated kinds first, then tabs, then the plain
// words. Only the tabbed and programmed kinds look at the flags.
void RowDisplay(uint8_t display, uint32_t flags, PropertyText out, uint32_t* written, bool value_only) {
  if (const char* transition = Transition(display)) {
    // The transition shares the append with the row display, so its flag is set here as well, even
    // when only the value ANIMATED goes out.
    MarkWritten(written, kTablePropertyTransition);
    if (value_only) AppendProperty(out, "ANIMATED");
    else AppendProperty(out, "RowDisplay=ANIMATED Transition=%s ", transition);
    return;
  }
  if (display == te::kTabbed) {
    if (value_only) {
      AppendProperty(out, "TABBED");
      return;
    }
    // No blank ends this piece, because the side brings its own leading blank and the last append
    // closes the pair.
    AppendProperty(out, "RowDisplay=TABBED");
    // The sides are tested in the order left, bottom, right and the first set bit wins; with none
    // set, TabSide is left out.
    if (flags & te::kTabsLeft) AppendProperty(out, " TabSide=LEFT");
    else if (flags & te::kTabsBottom) AppendProperty(out, " TabSide=BOTTOM");
    else if (flags & te::kTabsRight) AppendProperty(out, " TabSide=RIGHT");
    AppendProperty(out, " ");
    return;
  }
  // Programmed rows have two words, chosen by the tabs flag. A display value that no branch knows
  // comes out as BASIC.
  const char* word = display == te::kProgrammed ? (flags & te::kProgrammableTabs ? "PROGRAMMABLE_TABBED" : "PROGRAMMABLE")
                     : display == te::kCaptions ? "CAPTIONS"
                                                : "BASIC";
  Pair(out, "RowDisplay", word, value_only);
}

void Colour(const char* key, uint32_t rgb, PropertyText out, bool value_only) {
  // 40 bytes is the size ColourText requires of its output.
  char text[40];
  ColourText(rgb, text);
  Pair(out, key, text, value_only);
}

struct ColourStyleName {
  const char* name;
  uint16_t bit;
};
// Order matters: ColourStyle returns the first entry whose bit is set, so flags with both
// alternating bits read as Alternating_Rows.
constexpr ColourStyleName kColourStyleNames[] = {
    {"Alternating_Rows", tb::kAlternatingRows}, {"Alternating_Columns", tb::kAlternatingColumns},
    {"Left_Top", tb::kLeftTop},                 {"Left", tb::kLeft},
    {"Right_Top", tb::kRightTop},               {"Right", tb::kRight},
    {"Top", tb::kTop}};

const char* ColourStyle(uint16_t flags) {
  // Solid has to be tested before the table, since a value with all the style bits set would
  // otherwise match the first entry there.
  if ((flags & tb::kColourStyleBits) == tb::kColourStyleBits) return "Solid";
  for (const ColourStyleName& n : kColourStyleNames)
    if (flags & n.bit) return n.name;
  return "NONE";
}

}  // namespace

// Runs through the properties in a fixed order and lets Wanted decide on most of them, so one call
// serves a single code or the whole set. The return value is 0 on each path, so success cannot be
// read from it; a pair that did not fit shows only in the output's full flag.
int FormatTableProperties(const uint8_t* record, uint32_t length, PropertyText out, uint16_t code,
                          uint32_t* written, int value_only) {
  if (!record || length < te::kHead) return 0;
  const uint32_t flags = GetDword(record, te::kFlags);
  const uint16_t all = kTablePropertyAll;
  if (Wanted(code, kTablePropertyWidth, all, written)) {
    // Fit to window counts only together with the fit bit; the window bit alone still gives FIXED.
    const char* width = (flags & te::kFit) && (flags & te::kFitToWindow) ? "FIT_TO_WINDOW"
                        : (flags & te::kFit)                             ? "FIT_WITH_MARGINS"
                                                                         : "FIXED";
    Pair(out, "TableWidth", width, value_only);
    MarkWritten(written, kTablePropertyWidth);
  }
  if (Wanted(code, kTablePropertyRowDisplay, all, written)) {
    // May set the transition flag in addition to the row display flag set next.
    RowDisplay(record[te::kDisplay], flags, out, written, value_only);
    MarkWritten(written, kTablePropertyRowDisplay);
  }
  if (Wanted(code, kTablePropertyBodyColor, all, written)) {
    Colour("TableBodyColor", GetDword(record, te::kBodyColour), out, value_only);
    MarkWritten(written, kTablePropertyBodyColor);
  }
  if (Wanted(code, kTablePropertyColor, all, written)) {
    Colour("TableColor", GetDword(record, te::kTableColour), out, value_only);
    MarkWritten(written, kTablePropertyColor);
  }
  if (Wanted(code, kTablePropertyCellBorderColor, all, written)) {
    // Steps over the two flag bytes of the colour value to its red, green and blue bytes, the
    // layout PutColourValue writes.
    const uint8_t* c = record + te::kCellBorderColour + 2;
    // The sum is zero only for black. Black is left out when all properties are asked for, and its
    // flag then stays clear; asked for by its own code, it is written as RGB0,0,0.
    if (c[0] + c[1] + c[2] != 0 || code == kTablePropertyCellBorderColor) {
      if (value_only) AppendProperty(out, "RGB%d,%d,%d ", c[0], c[1], c[2]);
      else AppendProperty(out, "CellBorderColor=RGB%d,%d,%d ", c[0], c[1], c[2]);
      MarkWritten(written, kTablePropertyCellBorderColor);
    }
  }
  // Under the all code a table without a shadow gets no pair; the property's own code answers
  // NONE.
  if (code == kTablePropertyBorderEffects || (code == all && (flags & te::kDropShadow))) {
    Pair(out, "BorderEffects", flags & te::kDropShadow ? "DROP_SHADOW" : "NONE", value_only);
    MarkWritten(written, kTablePropertyBorderEffects);
  }
  return 0;
}

// Works from the begin record's single flags word. Row display and border colour are constants
// here, so they do not depend on what the record holds.
int FormatBasicTableProperties(const uint8_t* record, uint32_t length, PropertyText out, uint16_t code,
                               uint32_t* written, int value_only) {
  if (!record || length < tb::kLength) return 0;
  const uint16_t flags = GetWord(record, tb::kFlags);
  const uint16_t all = kTablePropertyAll;
  if (Wanted(code, kTablePropertyWidth, all, written)) {
    // One fit bit is tested in this record, so FIT_TO_WINDOW cannot come from here.
    Pair(out, "TableWidth", flags & tb::kFitWidth ? "FIT_WITH_MARGINS" : "FIXED", value_only);
    MarkWritten(written, kTablePropertyWidth);
  }
  if (Wanted(code, kTablePropertyRowDisplay, all, written)) {
    Pair(out, "RowDisplay", "BASIC", value_only);
    MarkWritten(written, kTablePropertyRowDisplay);
  }
  if (Wanted(code, kTablePropertyColorStyle, all, written)) {
    Pair(out, "TableColorStyle", ColourStyle(flags), value_only);
    MarkWritten(written, kTablePropertyColorStyle);
  }
  if (Wanted(code, kTablePropertyCellBorderStyle, all, written)) {
    // Groove wins when both border bits are set. A plain border yields SOLID only when asked for
    // by its own code; under the all code nothing is written, yet the flag is still set.
    if (flags & tb::kBordersGrooved) Pair(out, "CellBorderStyle", "GROOVE", value_only);
    else if (flags & tb::kBordersRidged) Pair(out, "CellBorderStyle", "RIDGE", value_only);
    else if (code == kTablePropertyCellBorderStyle) Pair(out, "CellBorderStyle", "SOLID", value_only);
    MarkWritten(written, kTablePropertyCellBorderStyle);
  }
  if (Wanted(code, kTablePropertyCellBorderColor, all, written)) {
    Pair(out, "CellBorderColor", "RGB0,0,0", value_only);
    MarkWritten(written, kTablePropertyCellBorderColor);
  }
  return 0;
}

// The indent and equal-width words are answered for any record that passes the length check; the
// font needs a longer one. The item is used only to format the font.
int FormatTabProperties(const uint8_t* record, uint32_t length, KavelRTItem* item, PropertyText out,
                        uint16_t code, uint32_t* written, int value_only) {
  // The shortest accepted record ends just after the indent word.
  if (!record || length < tt::kIndent + 2) return 0;
  const uint16_t all = kTablePropertyAll;
  if (Wanted(code, kTablePropertyTabsIndent, all, written)) {
    const uint16_t indent = GetWord(record, tt::kIndent);
    // A zero indent is left out under the all code but answered as 0.00 when asked for directly.
    if (indent || code == kTablePropertyTabsIndent) {
      // The word holds twips, 1,440 to the inch, so 720 is written as 0.50. The keyed form puts
      // the number in quotes.
      if (value_only) AppendProperty(out, "%4.2f", indent / 1440.0);
      else AppendProperty(out, "TabIndent=\"%4.2f\" ", indent / 1440.0);
    }
    MarkWritten(written, kTablePropertyTabsIndent);
  }
  if (Wanted(code, kTablePropertyTabsEqual, all, written)) {
    const uint16_t equal = GetWord(record, tt::kEqual);
    // Same rule as the indent: No appears only when this property is asked for by its own code.
    if (equal || code == kTablePropertyTabsEqual) Pair(out, "TabsEqual", equal ? "Yes" : "No", value_only);
    MarkWritten(written, kTablePropertyTabsEqual);
  }
  // Only a record long enough to hold the font has one.
  const bool has_font = length >= tt::kWithFont && GetWord(record, tt::kFontPresent) >= tt::kFontVersion;
  // When the record has no font, nothing is written and the font flag stays clear, even for a
  // direct request.
  if (has_font && Wanted(code, kTablePropertyTabFont, all, written)) {
    // FormatFontSpec takes the colour as a record, so one is put together here: two header bytes
    // and the six colour bytes fill the array exactly.
    uint8_t colour_record[8] = {210, 8};
    std::memcpy(colour_record + 2, record + tt::kFontColour, 6);
    // FormatFontSpec is given no size, so its text has to stay within these 160 bytes.
    char spec[160];
    FormatFontSpec(GetDword(record, tt::kFont), colour_record, item, spec, kFontPropertyAll);
    // The spec goes in single quotes in the keyed form and bare in the other.
    if (value_only) AppendProperty(out, "%s", spec);
    else AppendProperty(out, "TabFont='%s' ", spec);
    MarkWritten(written, kTablePropertyTabFont);
  }
  return 0;
}

int FormatRowCycleProperty(const uint8_t* record, uint32_t length, PropertyText out, uint16_t code,
                           uint32_t* written, int value_only) {
  // Six bytes are a two-byte header and the four-byte interval read at offset 2.
  if (!record || length < 6) return 0;
  if (code != kTablePropertyRowCycle && code != kTablePropertyAll) return 0;
  const long interval = long(GetDword(record, 2));
  // An interval of 0 is written too, unlike a zero tab indent. A stored 5000 gives
  // RowCycleMilliseconds=5000 and a blank.
  if (value_only) AppendProperty(out, "%ld", interval);
  else AppendProperty(out, "RowCycleMilliseconds=%ld ", interval);
  MarkWritten(written, kTablePropertyRowCycle);
  return 0;
}
