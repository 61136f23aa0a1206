// The border record and the horizontal rule read from property texts, and
// border widths as pixels.
#include <cstdlib>
#include <cstring>

#include "richtext/construct/colour_spec.h"
#include "richtext/construct/element_attributes.h"
#include "richtext/construct/property_values.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

// Turns property texts such as "BorderStyle=" and "Color=" into fields of two stored records, the
// border and the horizontal rule, writing straight into the caller's record bytes. Each of the two
// parse routines checks the signature, fills in defaults for a new record, then hands one
// PropertyReader to small setters that each look up their own keys. A key that is absent leaves
// its field as it was, so an existing record can be changed in part. Colours pass through the
// session's globals on the way.
struct StyleWord {
  const char* word;
  uint16_t style;
};
constexpr StyleWord kBorderStyles[] = {
    {"NONE", 0},   {"SOLID", 1},  {"DOUBLE", 2}, {"INSET", 3},   {"OUTSET", 4}, {"RIDGE", 5},
    {"GROOVE", 6}, {"DOTTED", 7}, {"DASHED", 8}, {"PICTURE", 9}, {"IMAGE", 10}, {"GRAPHIC", 10},
};

struct WidthUnit {
  const char* unit;
  float factor;  // inches per unit
};
// Tried in this order; the first the text holds decides. Case counts.
constexpr WidthUnit kWidthUnits[] = {
    {"in", 1.0f}, {"cm", 0.39370078f}, {"mm", 0.039370078f}, {"pt", 0.013888889f}};
constexpr float kFontUnitFactor = 0.15f;  // em and ex
// This is 96, so 0.5in becomes 48 pixels.
constexpr double kPixelsPerInch = 1440.0 / 15.0;

constexpr uint32_t kSideWidths[4] = {border::kWidthTop, border::kWidthLeft, border::kWidthBottom,
                                     border::kWidthRight};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Single-precision factors, truncated: 2.54cm gives 95.
uint16_t ScaledWidth(const char* text, float factor) {
  return uint16_t(TruncateToInteger(LeadingNumber(text) * double(factor) * kPixelsPerInch));
}

// Has to run before SetWidths: NONE zeroes the four widths, and a thickness given in the same text
// is then written over those zeros. A word that is not in the table changes nothing.
void SetStyle(uint8_t* record, PropertyReader& reader) {
  const char* value = reader.Value("BorderStyle=");
  if (!value) return;
  for (const StyleWord& s : kBorderStyles) {
    if (!EqualsNoCase(value, s.word)) continue;
    PutWord(record, border::kStyle, s.style);
    if (s.style == border::kStyleNone)
      for (uint32_t side : kSideWidths) PutWord(record, side, 0);
    return;
  }
}

// A side's own key wins over "BorderThickness=", which fills in for each side that has none. With
// neither key the side keeps its width, but a value that cannot be read as a width stores 0.
void SetWidths(uint8_t* record, PropertyReader& reader) {
  static const char* const kSideKeys[4] = {"BorderThicknessTop=", "BorderThicknessLeft=",
                                           "BorderThicknessBottom=", "BorderThicknessRight="};
  for (int i = 0; i < 4; ++i) {
    const char* value = reader.Value(kSideKeys[i]);
    if (!value) value = reader.Value("BorderThickness=");
    if (value) PutWord(record, kSideWidths[i], BorderWidthToPixels(value, 0));
  }
  static const struct {
    const char* key;
    uint32_t offset;
  } kOuter[] = {{"OuterBottom=", border::kOuterBottom},
                {"OuterTop=", border::kOuterTop},
                {"OuterLeft=", border::kOuterLeft},
                {"OuterRight=", border::kOuterRight}};
  for (const auto& o : kOuter)
    if (const char* value = reader.Value(o.key)) PutWord(record, o.offset, BorderWidthToPixels(value, 0));
}

// "BorderShadow=" is read only together with DROP_SHADOW. Without it a new record gets the default
// width, while an existing one keeps the shadow width it already has.
void SetEffects(uint8_t* record, PropertyReader& reader, bool new_record) {
  const char* value = reader.Value("BorderEffects=");
  if (!value) return;
  if (EqualsNoCase(value, "DROP_SHADOW")) {
    OrWord(record, border::kBorderFlags, border::kDropShadow);
    if (const char* shadow = reader.Value("BorderShadow="))
      PutWord(record, border::kShadowWidth, uint16_t(LeadingInteger(shadow)));
    else if (new_record)
      PutWord(record, border::kShadowWidth, border::kDefaultShadow);
  } else if (EqualsNoCase(value, "NONE")) {
    ClearWord(record, border::kBorderFlags, border::kDropShadow);
    PutWord(record, border::kShadowWidth, 0);
  }
}

// A colour value of the text in the session's colour scratch; false when
// the colour reader refuses it.
bool ReadColour(RAZAviZiredod* session, const char* value, uint16_t* index, uint32_t* rgb) {
  uint16_t parsed_index = 0;
  uint32_t parsed_rgb = 0;
  // Refusal returns before the globals or the outputs are touched, so the last good colour stays
  // in the session.
  if (ParseColor(value, ClientPreference(session), &parsed_index, &parsed_rgb, nullptr)) return false;
  if (session && session->Globals) {
    session->Globals->ColorIndex = parsed_index;
    session->Globals->ColorRGB = parsed_rgb;
  }
  *index = parsed_index;
  *rgb = parsed_rgb;
  return true;
}

void SetColour(RAZAviZiredod* session, uint8_t* record, PropertyReader& reader) {
  const char* value = reader.Value("BorderColor=");
  uint16_t index = 0;
  uint32_t rgb = 0;
  // The border keeps the RGB value and drops the palette index, the reverse of what SetRuleColour
  // does.
  if (value && ReadColour(session, value, &index, &rgb)) PutColourValue(record, border::kColour, kColorRGB, rgb);
}

// Paddings are taken as plain integers; units are not converted as they are for widths.
void SetPadding(uint8_t* record, PropertyReader& reader) {
  static const struct {
    const char* key;
    uint32_t offset;
  } kPadding[] = {{"PaddingLeft=", border::kPaddingLeft},
                  {"PaddingRight=", border::kPaddingRight},
                  {"PaddingTop=", border::kPaddingTop},
                  {"PaddingBottom=", border::kPaddingBottom}};
  for (const auto& p : kPadding)
    if (const char* value = reader.Value(p.key)) PutWord(record, p.offset, uint16_t(LeadingInteger(value)));
}

// "Yes" sets the bits, "No" clears them; other values change nothing.
void SetRuleSwitch(uint8_t* record, PropertyReader& reader, const char* key, uint32_t bits) {
  // The value goes on to the comparisons even when the key is absent, so EqualsNoCase must accept
  // null here.
  const char* value = reader.Value(key);
  const uint32_t flags = GetDword(record, rule::kFlags);
  if (EqualsNoCase(value, "Yes")) PutDword(record, rule::kFlags, flags | bits);
  else if (EqualsNoCase(value, "No")) PutDword(record, rule::kFlags, flags & ~bits);
}

// The colour word and its flag bit change together: "none" stores kNoColour and clears the bit, a
// readable colour stores its index and sets it.
void SetRuleColour(RAZAviZiredod* session, uint8_t* record, PropertyReader& reader, const char* key,
                   uint32_t offset, uint32_t bit) {
  const char* value = reader.Value(key);
  if (!value) return;
  const uint32_t flags = GetDword(record, rule::kFlags);
  if (EqualsNoCase(value, "none")) {
    PutWord(record, offset, rule::kNoColour);
    PutDword(record, rule::kFlags, flags & ~bit);
    return;
  }
  uint16_t index = 0;
  uint32_t rgb = 0;
  // Leaving before either write keeps the old colour and its bit in step.
  if (!ReadColour(session, value, &index, &rgb)) return;
  // Only the palette index is kept: colours outside the palette become 0.
  PutWord(record, offset, index);
  PutDword(record, rule::kFlags, flags | bit);
}

}  // namespace

// Tries the three words, then absolute units, "px", font units and last a bare number. A bare
// number must start and end with a digit and be at least 1, so "12" gives 12, while "0" and "-3"
// give the fallback. Results are cut to 16 bits.
uint16_t BorderWidthToPixels(const char* text, uint16_t fallback) {
  if (!text) return fallback;
  // The words must come before the units: "thin" contains "in" and would otherwise be scaled as
  // inches.
  if (EqualsNoCase(text, "thin")) return 2;
  if (EqualsNoCase(text, "medium")) return 4;
  if (EqualsNoCase(text, "thick")) return 6;
  for (const WidthUnit& u : kWidthUnits)
    if (std::strstr(text, u.unit)) return ScaledWidth(text, u.factor);
  if (std::strstr(text, "px")) return uint16_t(LeadingInteger(text));
  if (std::strstr(text, "em") || std::strstr(text, "ex")) return ScaledWidth(text, kFontUnitFactor);
  const size_t length = std::strlen(text);
  if (length && IsDigit(text[0]) && IsDigit(text[length - 1])) {
    const int32_t value = LeadingInteger(text);
    if (value >= 1) return uint16_t(value);
  }
  return fallback;
}

// Another signature or a null record is passed over with status 0, not reported as an error. For a
// new border only the shadow and side widths get defaults; the record's header is not written
// here.
[[nodiscard]] plat::STATUS ParseBorderProperties(RAZAviZiredod* session, uint16_t signature, uint8_t* record,
                                   const char* properties, int32_t new_record) {
  if (signature != kSigBorder || !record) return 0;
  if (new_record) {
    PutWord(record, border::kShadowWidth, border::kDefaultShadow);
    for (uint32_t side : kSideWidths) PutWord(record, side, 0);
  }
  // Checked after the defaults, so a new record gets them even without a property text.
  if (!properties) return 0;
  PropertyReader reader(session, properties);
  SetStyle(record, reader);
  SetWidths(record, reader);
  SetEffects(record, reader, new_record != 0);
  SetColour(session, record, reader);
  SetPadding(record, reader);
  return 0;
}

// Unlike the border routine, this one also writes the signature and length of a new record. Width
// and height get only their defaults of 100 and 7; no property read here changes them.
[[nodiscard]] plat::STATUS ParseGraphicProperties(RAZAviZiredod* session, uint16_t signature, uint8_t* record,
                                    const char* properties, int32_t new_record) {
  if (signature != kSigHorizontalRule || !record) return 0;
  if (new_record) {
    PutWord(record, 0, kSigHorizontalRule);
    PutWord(record, 2, uint16_t(rule::kLength));
    // Fit-to-window is on from the start, so "FitToWindow=No" has a bit to clear on a new rule.
    PutDword(record, rule::kFlags, rule::kFitToWindow);
    PutWord(record, rule::kWidth, 100);
    PutWord(record, rule::kHeight, 7);
  }
  if (!properties) return 0;
  PropertyReader reader(session, properties);
  SetRuleSwitch(record, reader, "FitToWindow=", rule::kFitToWindow);
  SetRuleSwitch(record, reader, "No3DShadow=", rule::kNo3DShadow);
  SetRuleColour(session, record, reader, "Color=", rule::kColour, rule::kUseColour);
  SetRuleColour(session, record, reader, "GradientColor=", rule::kGradient, rule::kUseGradient);
  return 0;
}
