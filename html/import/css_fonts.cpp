// CSS fonts as font IDs: faces, sizes, attributes and palette colours.
#include "html/import/css_fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "html/import/css_rules.h"
#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "html/import/style_value.h"
#include "html/parser/parser.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

// Turns CSS font declarations into a packed 32-bit font ID holding face, size, attributes and
// palette colour. CalcFontIdFromStyle reads a node's inline style and CalcFontIdFromCssRule a
// rule's declarations; both start from the caller's ID, change a local copy step by step and store
// it at the end. Sizes of all notations meet in CssFontSizePoints. Family names go through the
// standard faces first, then through a small name table in the import that is shared between
// calls, and last to the item's font table.
constexpr uint8_t kDefaultFace = 1;  // Swiss
constexpr uint8_t kDefaultSize = 10;
constexpr uint8_t kMonospaceFace = 4;
constexpr uint8_t kLinkColour = 4;   // blue
// 16px gives 12.32, which RoundedSize makes 12 points.
constexpr double kPointsPerPixel = 0.77;
constexpr size_t kFontShorthandMax = 79;
// Sizes for h1 to h6, used where the import's own entry for the level is outside 1 to 64.
constexpr uint8_t kHeadingSizes[6] = {20, 16, 12, 10, 9, 7};
constexpr uint8_t kHeadingSizeMax = 64;
constexpr uint8_t kHeadingBold = 0x01;

bool IsFamilyTrim(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\'' || c == '"'; }

// The standard face of a family name, or -1.
int StandardFace(const std::string& name) {
  static const struct {
    const char* name;
    uint8_t face;
  } kFaces[] = {
      {"sans-serif", 1}, {"Default Sans Serif", 1}, {"Swiss", 1},
      {"serif", 0},      {"Default Serif", 0},      {"Roman", 0},
      {"Default MultiLingual", 2},
      {"Default User Interface", 3},
      {"Courier", 4},    {"Default Monospace", 4},
  };
  for (const auto& row : kFaces)
    if (CompareAsciiNoCase(name.c_str(), row.name) == 0) return row.face;
  // No match is -1 because 0 is a real face, the serif one.
  return -1;
}

uint8_t DefineItemFont(rtaction_info* context, const char* name) {
  KavelRTItem* item = context ? ActionWriter(context)->item : nullptr;
  return item ? ItemCalls().DefineFont(item, name) : 0;
}

// The face table remembers the first ten names; a name met when it is full
// is defined again at each use (the item finds it in its font table). A
// name the item's font table has no room for gives `in_force` (the item
// answers 0, the serif face's number), and is not remembered.
uint8_t TableFace(rtaction_info* context, html_import_context* import, const std::string& name, uint8_t in_force) {
  // Names match in any case, so "Arial" and "ARIAL" share one entry and one face number.
  for (uint16_t i = 0; i < import->face_count && i < kImportFaces; ++i)
    if (CompareAsciiNoCase(import->face_names[i], name.c_str()) == 0) return import->face_ids[i];
  const uint8_t id = DefineItemFont(context, name.c_str());
  if (!id) return in_force;
  if (import->face_count < kImportFaces) {
    // The copy is cut to the entry's length. FirstFamilyName has already cut the name to the same
    // length, so a long name still matches its entry next time.
    std::snprintf(import->face_names[import->face_count], kImportFaceNameMax + 1, "%s", name.c_str());
    import->face_ids[import->face_count] = id;
    ++import->face_count;
  }
  return id;
}

uint8_t RoundedSize(double size) { return FontPointsOf(std::floor(size + 0.5)); }

// The point size of a font-size value of a style or a rule: units in any
// case, whole points; `pc_whole` reads picas as whole numbers (the rules'
// way), else as 12 pixels each. A size below one point (0, negative, no
// number) is no size: the current one stays.
uint8_t FontSizePoints(html_import_context* import, const char* value, uint8_t current, bool pc_whole) {
  // Percentages are taken of the import's text size, not of the current size.
  const FontSizeReading reading{.units_any_case = true,
                                .whole_numbers = true,
                                .picas_as_pixels = !pc_whole,
                                .percent_of = ImportTextPointSize(import)};
  const uint8_t points = CssFontSizePoints(import, value, current, reading);
  return points ? points : current;
}

bool HasUnit(const char* value, const char* unit, const FontSizeReading& reading) {
  return reading.units_any_case ? FindNoCase(value, unit) != nullptr : std::strstr(value, unit) != nullptr;
}


// Red is the lowest byte: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
void SetColourValue(ColorValue* colour, uint16_t flags, uint32_t rgb) {
  if (!colour) return;
  colour->flags = flags;
  colour->red = uint8_t(rgb & 0xFF);
  colour->green = uint8_t((rgb >> 8) & 0xFF);
  colour->blue = uint8_t((rgb >> 16) & 0xFF);
}

// The colour of a value into the font ID and the colour value; false when
// the value is no colour. With `nearest`, a colour no palette entry equals
// takes the nearest entry.
bool ApplyColour(const char* value, uint32_t client_preference, uint32_t* id, ColorValue* colour, bool nearest) {
  uint16_t index = 0;
  uint32_t rgb = 0;
  uint16_t flags = 0;
  // A value that is no colour leaves both the font ID and the colour value untouched.
  if (ParseColor(value, client_preference, &index, &rgb, &flags) != 0) return false;
  // Index 0 with a nonzero rgb means that no entry matched; black keeps index 0. The call also
  // replaces rgb, so the colour value stored below is the palette's colour, not the one written in
  // the CSS.
  if (nearest && index == 0 && rgb != 0) index = NearestPaletteColor(&rgb, 1);
  *id = WithColour(*id, uint8_t(index));
  SetColourValue(colour, flags, rgb);
  return true;
}

// The heading level 1 to 6 of an element name, or 0.
int HeadingLevel(const char* element) {
  // The tests run left to right and stop at the terminator, so a short name is not read past its
  // end. "h3" gives 3; "hr" and "h12" give 0.
  if (!element || (element[0] != 'h' && element[0] != 'H') || element[1] < '1' || element[1] > '6' || element[2])
    return 0;
  return element[1] - '0';
}

// Blanks out each whole-word occurrence of the word; true when there was one.
bool TakeWord(std::string& text, const char* word) {
  bool found = false;
  while (const char* at = FindWordNoCase(text.c_str(), word)) {
    // Blanks of the same length end the loop, since the word is not found again, and keep the
    // neighbouring words apart.
    std::memset(&text[size_t(at - text.c_str())], ' ', std::strlen(word));
    found = true;
  }
  return found;
}

// Where the number before the unit at `unit` begins; `unit` when none does.
size_t NumberStart(const std::string& text, size_t unit) {
  // Steps back over digits and dots only, so a minus sign stays outside the number and the caller
  // has to look for it.
  size_t start = unit;
  while (start > 0 && (IsAsciiDigit(text[start - 1]) || text[start - 1] == '.')) --start;
  return start;
}

// The place of the shorthand's size unit: the first of pt, px, pc and em,
// in that order, that follows a number ("12px/14pt" is 14 points; the "pt"
// of a family such as Optima is no unit); npos without one.
size_t ShorthandSizeUnit(const std::string& text) {
  for (const char* u : {"pt", "px", "pc", "em"})
    for (size_t at = text.find(u); at != std::string::npos; at = text.find(u, at + 1))
      if (NumberStart(text, at) < at) return at;
  return std::string::npos;
}

// Each step blanks out what it has read, and what remains is the family. "bold 12pt 'Arial',
// serif" sets bold, then size 12, and leaves the quoted Arial as the first text. The family must
// therefore be read last.
uint32_t FontShorthandOf(rtaction_info* context, html_import_context* import, const char* value, uint32_t id) {
  std::string text = std::string(value).substr(0, kFontShorthandMax);
  if (TakeWord(text, "none")) id = ClearAttribute(id, kFontUnderline | kFontStrike);
  // Taken before the test below so that "normal" is blanked even when "lighter" is present too;
  // otherwise it would be read as a family.
  const bool normal = TakeWord(text, "normal");
  // Clearing comes before the italic and bold steps, so "italic normal" still ends up italic.
  if (TakeWord(text, "lighter") || normal) id = ClearAttribute(id, kFontBold | kFontItalic);
  if (TakeWord(text, "italic")) id = SetAttribute(id, kFontItalic);
  const bool bolder = TakeWord(text, "bolder");
  if (TakeWord(text, "bold") || bolder) id = SetAttribute(id, kFontBold);
  const size_t unit = ShorthandSizeUnit(text);
  if (unit != std::string::npos) {
    // A negative size is no size: the one before stays.
    const size_t number = NumberStart(text, unit);
    const bool negative = number > 0 && text[number - 1] == '-';
    const size_t start = negative ? number - 1 : number;
    // The 2 is the length of a unit name; every unit ShorthandSizeUnit looks for has two letters.
    const std::string size = text.substr(number, unit + 2 - number);
    if (!negative) id = WithSize(id, FontSizePoints(import, size.c_str(), FontIdPointSize(id), true));
    // The sign of a negative size is blanked with it, or it would begin the family name.
    text.replace(start, unit + 2 - start, unit + 2 - start, ' ');
  }
  size_t at = text.find_first_not_of(" \t\r\n");
  if (at == std::string::npos) return id;
  std::string family;
  // A quoted family runs to the matching quote, commas included; with no closing quote it takes
  // the rest of the text.
  if (text[at] == '\'' || text[at] == '"') {
    const size_t close = text.find(text[at], at + 1);
    family = text.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
  } else {
    // Without a comma, npos minus at is still longer than the remaining text, so substr runs to
    // the end.
    family = text.substr(at, text.find(',', at) - at);
  }
  while (!family.empty() && (family.back() == ' ' || family.back() == '\t')) family.pop_back();
  if (!family.empty()) id = WithFace(id, DefineItemFont(context, family.c_str()));
  return id;
}

}  // namespace

uint32_t TextDecoration(uint32_t id, const char* value) {
  // "none" wins over other words in the value: "underline none" clears both lines.
  if (FindNoCase(value, "none")) return ClearAttribute(id, kFontUnderline | kFontStrike);
  if (FindNoCase(value, "underline")) id = SetAttribute(id, kFontUnderline);
  if (FindNoCase(value, "line-through")) id = SetAttribute(id, kFontStrike);
  return id;
}

uint32_t FontShorthand(rtaction_info* context, html_import_context* import, const char* value, uint32_t id) {
  return FontShorthandOf(context, import, value, id);
}

// Units are tested before keywords and percentages, and a bare number counts as points. The result
// is 0 when the value gives less than one point; callers decide what that means.
uint8_t CssFontSizePoints(html_import_context* import, const char* value, uint8_t current,
                          const FontSizeReading& reading) {
  const double number = std::strtod(value, nullptr);
  // Whole-number reading drops the fraction of points, so "10.5pt" is 10. Pixels, em and
  // percentages use the full number in either mode.
  const double read = reading.whole_numbers ? double(std::strtol(value, nullptr, 10)) : number;
  if (HasUnit(value, "px", reading)) return RoundedSize(number * kPointsPerPixel);
  if (HasUnit(value, "pt", reading)) return FontPointsOf(read);
  // "1.5pc" shows the two ways: as pixels it is 1.5 * 0.77 * 12 = 13.86, rounded to 14; with whole
  // numbers it is 1 * 12 = 12.
  if (HasUnit(value, "pc", reading))
    return reading.picas_as_pixels ? RoundedSize(number * kPointsPerPixel * 12) : FontPointsOf(read * 12);
  if (HasUnit(value, "em", reading)) {
    const double size = number * ImportBasePointSize(import);
    // An em size never falls below 2 points, so this branch does not answer 0. With a base of 10,
    // "1.5em" gives 15.
    return size < 2 ? 2 : RoundedSize(size);
  }
  if (IsAsciiLetter(value[0])) return CssFontSizeKeywordToPoints(import, value, current);
  // Percentages are cut, not rounded: 85% of 10 is 8.5 and gives 8.
  if (std::strchr(value, '%')) return FontPointsOf(number / 100 * reading.percent_of);
  return FontPointsOf(read);
}

// The negated test also catches NaN, which would otherwise reach the cast. Sizes above 255 are
// capped to fit the byte.
uint8_t FontPointsOf(double points) { return !(points >= 1) ? 0 : points > 255 ? 255 : uint8_t(points); }

// Here percentages are of the current size, and a value that is no size answers 0 instead of
// keeping the current one.
uint8_t CssFontSizeToPoints(html_import_context* import, const char* value, uint8_t current) {
  const FontSizeReading reading{
      .units_any_case = true, .whole_numbers = true, .picas_as_pixels = true, .percent_of = current};
  return CssFontSizePoints(import, value, current, reading);
}

namespace {

// The first family a font-family value names, blanks and quotes trimmed;
// empty where it names none.
std::string FirstFamilyName(const char* family) {
  // Null reads as an empty list. "'Courier New', monospace" is cut at the comma and then loses its
  // quotes, leaving Courier New.
  std::string name = std::string(family ? family : "").substr(0, kImportFaceNameMax);
  name = name.substr(0, name.find(','));
  size_t first = 0;
  while (first < name.size() && IsFamilyTrim(name[first])) ++first;
  size_t last = name.size();
  while (last > first && IsFamilyTrim(name[last - 1])) --last;
  return name.substr(first, last - first);
}

}  // namespace

bool FamilyNamesAFace(const char* family) { return !FirstFamilyName(family).empty(); }

uint32_t WithFamilyFace(rtaction_info* context, html_import_context* import, uint32_t id, const char* family) {
  const std::string name = FirstFamilyName(family);
  const int standard = StandardFace(name);
  // Standard names are settled here and take no room in the import's table or the item's font
  // table.
  if (standard >= 0) return WithFace(id, uint8_t(standard));
  return WithFace(id, TableFace(context, import, name, FontIdFace(id)));
}

void CalcFontIdFromStyle(rtaction_info* context, html_import_context* import, html_node* node, uint32_t* font_id,
                         ColorValue* colour, int reset) {
  if (!font_id || !context || !import || !node) return;
  // With reset the node's style applies to plain Swiss 10; without it, to the font ID passed in,
  // so inherited values survive.
  if (reset) {
    *font_id = MakeFontId(kDefaultFace, 0, 0, kDefaultSize);
    if (colour) std::memset(colour, 0, sizeof *colour);
  }
  uint32_t id = *font_id;
  if (const StyleValue family = InlineStyleOf(node, "font-family"); family && *family.get())
    id = WithFamilyFace(context, import, id, family.get());
  if (const StyleValue size = InlineStyleOf(node, "font-size"))
    id = WithSize(id, FontSizePoints(import, size.get(), FontIdPointSize(id), false));
  // No nearest match is asked for here, unlike for rules, so the colour value keeps the exact
  // colour of the style.
  if (const StyleValue value = InlineStyleOf(node, "color"))
    ApplyColour(value.get(), ClientPreference(import->session), &id, colour, false);
  // Only the first child counts: a u element behind leading text changes nothing.
  const html_node* first = node->first_child;
  const bool first_tag = first && first->type == StartTag;
  if (first_tag && NodeNamed(first, "u")) id = SetAttribute(id, kFontUnderline);
  if (first_tag && (NodeNamed(first, "s") || NodeNamed(first, "strike"))) id = SetAttribute(id, kFontStrike);
  // Applied after the u and s children, so "text-decoration: none" removes the lines they set.
  if (const StyleValue decoration = InlineStyleOf(node, "text-decoration")) id = TextDecoration(id, decoration.get());
  // Emphasis is italic, as it is shown everywhere else.
  if (first_tag && NodeNamed(first, "em")) id = SetAttribute(id, kFontItalic);
  *font_id = id;
}

// The level must be 1 to 6, because level - 1 indexes both heading tables.
uint32_t HeadingLevelFont(const html_import_context* import, uint32_t id, int level) {
  id = SetAttribute(id, kHeadingBold);
  const uint8_t size = import->heading_sizes[level - 1];
  if (size >= 1 && size <= kHeadingSizeMax) return WithSize(WithAttributes(id, import->heading_attributes[level - 1]), size);
  return WithSize(id, kHeadingSizes[level - 1]);
}

int CalcFontIdFromCssRule(html_import_context* import, rtaction_info* context, css_rule* rule, uint32_t* font_id,
                          ColorValue* colour) {
  if (!import || !rule || !font_id) return 0;
  // The values on entry are kept because the result tells whether the rule changed the font or the
  // colour.
  const uint32_t before = *font_id;
  ColorValue colour_before{};
  if (colour) colour_before = *colour;
  uint32_t id = before;
  const char* element = rule->selector ? rule->selector->element : nullptr;
  // The element's own defaults are set before the declarations are read, so a colour declared for
  // "a" or a family for "pre" replaces them.
  const int heading = HeadingLevel(element);
  if (heading) {
    const uint8_t size = import->heading_sizes[heading - 1];
    if (size >= 1 && size <= kHeadingSizeMax) {
      id = WithSize(id, size);
      id = SetAttribute(id, import->heading_attributes[heading - 1]);
    } else {
      id = WithSize(id, kHeadingSizes[heading - 1]);
    }
  } else if (element && CompareAsciiNoCase(element, "a") == 0) {
    id = WithColour(id, kLinkColour);
  } else if (element && CompareAsciiNoCase(element, "pre") == 0) {
    id = WithFace(id, kMonospaceFace);
  }
  bool weight_set = false;
  // Declarations apply in list order, so for a repeated property the later size, colour or family
  // wins.
  for (const style_property* p = CssRuleDeclarations(rule); p; p = p->next) {
    if (!p->name || !p->value) continue;
    const char* value = p->value;
    if (CompareAsciiNoCase(p->name, "font-family") == 0) {
      if (*value) id = WithFamilyFace(context, import, id, value);
    } else if (CompareAsciiNoCase(p->name, "text-decoration") == 0) {
      id = TextDecoration(id, value);
    } else if (CompareAsciiNoCase(p->name, "font-weight") == 0) {
      // Set for whatever weight is given, so "font-weight: normal" on a heading keeps the closing
      // step from adding bold.
      weight_set = true;
      if (FindNoCase(value, "bold")) id = SetAttribute(id, kFontBold);
      else if (FindNoCase(value, "lighter")) id = ClearAttribute(id, kFontBold);
    } else if (CompareAsciiNoCase(p->name, "font-style") == 0) {
      if (FindNoCase(value, "italic")) id = SetAttribute(id, kFontItalic);
    } else if (CompareAsciiNoCase(p->name, "font-size") == 0) {
      id = WithSize(id, FontSizePoints(import, value, FontIdPointSize(id), true));
    } else if (CompareAsciiNoCase(p->name, "color") == 0) {
      ApplyColour(value, ClientPreference(import->session), &id, colour, true);
    } else if (CompareAsciiNoCase(p->name, "font") == 0) {
      id = FontShorthand(context, import, value, id);
    }
  }
  if (heading && !weight_set) id = SetAttribute(id, kFontBold);
  *font_id = id;
  const bool colour_changed = colour && std::memcmp(colour, &colour_before, sizeof colour_before) != 0;
  return id != before || colour_changed ? 1 : 0;
}

// Distance is the sum of the red, green and blue differences, at most 765. A null colour answers
// 0.
uint16_t NearestPaletteColor(uint32_t* colour, int replace) {
  if (!colour) return 0;
  const int red = int(*colour & 0xFF), green = int((*colour >> 8) & 0xFF), blue = int((*colour >> 16) & 0xFF);
  uint16_t best = 0;
  int best_distance = 1 << 30;
  for (uint16_t i = 0; i < kPaletteSize; ++i) {
    const uint32_t entry = PaletteColor(i);
    const int distance = std::abs(red - int(entry & 0xFF)) + std::abs(green - int((entry >> 8) & 0xFF)) +
                         std::abs(blue - int((entry >> 16) & 0xFF));
    // An exact match returns at once and leaves the caller's value as it was, even with replace
    // set.
    if (distance == 0) return i;
    // The strict comparison gives a tie to the lower palette index.
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  if (replace) *colour = PaletteColor(best) & 0xFFFFFF;
  return best;
}
