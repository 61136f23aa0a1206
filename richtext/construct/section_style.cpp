// Flags and border style of a section's title bar from its options.
#include <cstring>

#include "richtext/construct/property_values.h"
#include "richtext/construct/section_title.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

// Turns the section options into one flags word and a style variant for the title bar.
// ReadSectionStyle first lets BorderStyle choose the border, by number or by name, which replaces
// the whole result, and then adds bits from the expand rules and the yes switches. The border
// style sits in the top bits of the flags, so the later steps must only add bits and never assign
// the word anew.
constexpr uint32_t kEditorsOnly = 0x0001;
constexpr uint32_t kExpanded = 0x0002;
constexpr uint32_t kPreviewOnly = 0x0004;
constexpr uint32_t kBorderInvisible = 0x1000;
constexpr uint32_t kTitleHiddenExpanded = 0x4000;
constexpr uint32_t kPlainBorder = 0x8000;
constexpr uint32_t kExpandReading = 0x0010;
constexpr uint32_t kPostReplyVariant = 3;

struct NamedStyle {
  const char* word;
  uint32_t style;
  uint32_t variant;
  uint32_t flags;
};
// Style 5 has no row because BorderStyle matches it by the prefix "TWO" before it searches here.
// The rows of style 7 differ only by variant and flags.
constexpr NamedStyle kStyles[] = {
    {"Shadow", 0, kNoVariant, 0},        {"Box", 0, kNoVariant, 0},
    {"None", 1, kNoVariant, kPlainBorder}, {"Single", 2, kNoVariant, kPlainBorder},
    {"Double", 3, kNoVariant, 0},        {"Triple", 4, kNoVariant, 0},
    {"Caption", 6, kNoVariant, 0},       {"WindowCaption", 6, kNoVariant, 0},
    {"Gradient", 7, 0, 0},               {"TAB", 7, 1, 0},
    {"DIAGTAB", 7, 2, 0},                {"PostReply", 7, kPostReplyVariant, kPlainBorder | kExpandReading},
};

// Expand and collapse rules: the bit for Auto-Expand, then for Auto-Collapse.
struct ExpandRule {
  const char* key;
  uint32_t expand;
  uint32_t collapse;
};
constexpr ExpandRule kExpandRules[] = {{"ExpandReading=", 0x0010, 0x0100},
                                       {"ExpandPreview=", 0x0020, 0x0200},
                                       {"ExpandEditing=", 0x0040, 0x0400},
                                       {"ExpandPrinting=", 0x0080, 0x0800}};

struct YesSwitch {
  const char* key;
  uint32_t bit;
};
constexpr YesSwitch kSwitches[] = {{"Expanded=", kExpanded},
                                   {"BorderInvisible=", kBorderInvisible},
                                   {"PreviewOnly=", kPreviewOnly},
                                   {"EditorsOnly=", kEditorsOnly},
                                   {"TitleHiddenExpanded=", kTitleHiddenExpanded}};

// "#2" gives style 2 with a plain border, flags 0x20008002. "#10" gives style 7 and variant 10 - 7
// = 3, flags 0x70000002. Numbered styles also start expanded, which named ones do not.
SectionStyle NumberedStyle(const char* digits) {
  const int32_t n = LeadingInteger(digits);
  SectionStyle s{kExpanded, kNoVariant};
  // The unsigned compare sends negative numbers to style 7 as well. Their variant then wraps to a
  // huge value, -1 to 0xFFFFFFF8, which counts as no variant.
  const uint32_t style = uint32_t(n) < 7 ? uint32_t(n) : 7;
  if (style == 7) s.variant = uint32_t(int64_t(n) - 7);
  if (n >= 0 && n <= 2) s.flags |= kPlainBorder;
  s.flags |= style << section_title::kStyleShift;
  return s;
}

// A missing value and an unknown word both give style 1 without the plain border bit, 0x10000000,
// whereas "None" gives the same style with it, 0x10008000.
SectionStyle BorderStyle(const char* value) {
  const uint32_t plain = 1u << section_title::kStyleShift;
  if (!value) return {plain, kNoVariant};
  if (value[0] == '#') return NumberedStyle(value + 1);
  if (StartsNoCase(value, "TWO")) return {5u << section_title::kStyleShift, kNoVariant};
  for (const NamedStyle& s : kStyles)
    if (EqualsNoCase(value, s.word)) return {s.flags | s.style << section_title::kStyleShift, s.variant};
  return {plain, kNoVariant};
}

}  // namespace

namespace construct_detail {

SectionStyle ReadSectionStyle(RAZAviZiredod* session, const char* options) {
  SectionStyle style = BorderStyle(nullptr);
  style.flags |= section_title::kColourPresent;
  if (!options) return style;
  PropertyReader reader(session, options);
  // This assignment drops the colour bit set above, which is why the bit is added again before the
  // return.
  style = BorderStyle(reader.Value("BorderStyle="));
  for (const ExpandRule& r : kExpandRules) {
    const char* value = reader.Value(r.key);
    // Any other word leaves both bits of the rule clear.
    if (EqualsNoCase(value, "Auto-Expand")) style.flags |= r.expand;
    else if (EqualsNoCase(value, "Auto-Collapse")) style.flags |= r.collapse;
  }
  for (const YesSwitch& s : kSwitches)
    if (EqualsNoCase(reader.Value(s.key), "Yes")) style.flags |= s.bit;
  style.flags |= section_title::kColourPresent;
  return style;
}

}  // namespace construct_detail
