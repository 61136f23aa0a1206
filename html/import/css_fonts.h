// CSS fonts as Notes font IDs (face, attribute bits, palette colour, point
// size): from an element's own style attribute and from the declarations
// of a rule, with the face of a family name mapped onto the standard faces
// or the item's font table, and colours onto the palette.
#pragma once
#include <cstdint>

struct ColorValue;
struct css_rule;
struct html_import_context;
struct html_node;
struct rtaction_info;

// The four bytes of a font ID.
inline uint32_t WithFace(uint32_t id, uint8_t face) { return (id & ~0xFFu) | face; }
inline uint32_t WithAttributes(uint32_t id, uint8_t attributes) {
  return (id & ~0xFF00u) | (uint32_t(attributes) << 8);
}
inline uint32_t WithColour(uint32_t id, uint8_t colour) { return (id & ~0xFF0000u) | (uint32_t(colour) << 16); }
inline uint32_t WithSize(uint32_t id, uint8_t size) { return (id & 0xFFFFFFu) | (uint32_t(size) << 24); }
inline uint32_t SetAttribute(uint32_t id, uint8_t bits) { return WithAttributes(id, uint8_t(((id >> 8) & 0xFF) | bits)); }
inline uint32_t ClearAttribute(uint32_t id, uint8_t bits) {
  return WithAttributes(id, uint8_t(((id >> 8) & 0xFF) & ~bits));
}

// The font of a heading of level 1 to 6 over `id`: bold, with the level's
// size and attributes from the import options when they give a size (1 to
// 64 points), else the built-in size (20, 16, 12, 10, 9, 7 points).
uint32_t HeadingLevelFont(const html_import_context* import, uint32_t id, int level);
// A text-decoration value: "none" clears underline and strikeout, else
// "underline" and "line-through" add them.
uint32_t TextDecoration(uint32_t id, const char* value);
// The font shorthand: weight and style words, a size and the family.
uint32_t FontShorthand(rtaction_info* context, html_import_context* import, const char* value, uint32_t id);
// A size as a font ID's size byte holds it: 0 (none) below a point, 255
// past that.
uint8_t FontPointsOf(double points);
// The point size of a CSS font-size value (px, pt, pc, em, %, a keyword or
// a number) over the current size: a percentage is a share of `current`.
uint8_t CssFontSizeToPoints(html_import_context* import, const char* value, uint8_t current);
// Where the readers of a font-size value differ.
struct FontSizeReading {
  bool units_any_case;   // "12PX" is in pixels
  bool whole_numbers;    // points, whole picas and bare numbers drop their fraction
  bool picas_as_pixels;  // a pica is 12 pixels, else 12 points
  uint8_t percent_of;    // the size a percentage is a share of
};
// The point size of a font-size value by its first unit, in this order: px
// (x 0.77, rounded half up), pt, pc, em (x the base size, at least 2, rounded
// half up); else a value beginning with a letter is a keyword over
// `current`, one with "%" a share, any other a number of points.
uint8_t CssFontSizePoints(html_import_context* import, const char* value, uint8_t current,
                          const FontSizeReading& reading);

// The font ID with the face of a family text (its first family, blanks and
// quotes trimmed): a standard face, else the item's font number for the
// name, remembered in the import's face table; the face of `id` stays when
// the item's font table has no room for the name.
uint32_t WithFamilyFace(rtaction_info* context, html_import_context* import, uint32_t id, const char* family);
// Whether a font-family value names a family at all ("''" names none).
bool FamilyNamesAFace(const char* family);

// Changes the font ID (and the colour value, which may be null) by the
// element's style attribute and its first child; with `reset` they start
// as face 1 in 10 points, no attributes, black.
void CalcFontIdFromStyle(rtaction_info* context, html_import_context* import, html_node* node, uint32_t* font_id,
                         ColorValue* colour, int reset);
// The same from a rule's selector element and declarations; 1 when the font
// ID or the colour value changed.
int CalcFontIdFromCssRule(html_import_context* import, rtaction_info* context, css_rule* rule, uint32_t* font_id,
                          ColorValue* colour);

// The index of the palette entry nearest the colour (red in the low byte,
// then green and blue), by the sum of the differences of the three; with
// `replace`, a colour that no entry equals becomes that entry's.
uint16_t NearestPaletteColor(uint32_t* colour, int replace);

// The point size of a font-size keyword (small, x-large ...) from the
// import's font-size table; `current` for a word that is none.
uint8_t CssFontSizeKeywordToPoints(html_import_context* import, const char* keyword, uint8_t current);
// The point size of an HTML font size: `sign` '+' or '-' steps `n` sizes up
// or down from the size of `current`, any other sign names size `n`; a size
// outside 1 to 7 gives the base point size.
uint8_t FontSizeFromHTMLSize(html_import_context* import, uint16_t n, char sign, uint8_t current);
// The same for a size attribute's value ("+n", "-n" or "n"): a number past
// a 16-bit size stays past every HTML size, never wraps to one.
uint8_t FontSizeFromHTMLSizeValue(html_import_context* import, const char* value, uint8_t current);
