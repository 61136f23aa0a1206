// Font markup: the markup that turns a run's font into HTML, either CSS spans
// (the default) or font tags ("StandardFontTags=", "HybridFontTags="), with
// bold, italic, superscript and subscript as elements in both forms.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/render_context.h"
#include "richtext/construct/construct.h"  // the attribute bits of a font ID

// The markup of the font (4 bytes), with its colour value and the button
// background (each null or 6 bytes: 16-bit flags, red, green, blue), at most
// kScratchTextSize - 1 bytes. Every element opened has its closing tag pushed
// on stack 0. force_size writes the size even when it is the base size;
// right_to_left marks right-to-left text; alone (the paragraph's only text)
// leaves text-decoration to the paragraph; no_span opens, closes and gives
// nothing in span mode. LastFont becomes the font.
std::string FontTagsMarkup(const uint8_t* font_id, const uint8_t* colour, const uint8_t* background,
                           render_info* context, int force_size, int right_to_left, int alone, int no_span);
// The same markup written at MainCursor. Always 0.
uint16_t WriteFontTags(const uint8_t* font_id, const uint8_t* colour, const uint8_t* background,
                       render_info* context, int force_size, int right_to_left, int alone, int no_span);

// The family text of a face for a style attribute: the family list that
// replaces a symbol face (setting SymbolFont) or a Notes default face, else
// the face name, escaped; into out (size bytes).
void FontFamilyText(render_info* context, uint8_t face, char* out, size_t size);

// The HTML font size (1 to 7) of a point size by the six "FontN=" thresholds.
uint16_t FontSizeIndex(const render_info* context, uint16_t point_size);
