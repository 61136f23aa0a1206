// Writing a font ID as a font specification text.
#include <cstdio>
#include <cstring>

#include "KavelRTItem.h"
#include "richtext/construct/colour_spec.h"
#include "richtext/construct/font_spec.h"
#include "session/session.h"

namespace {

// Writes a font ID as text by appending words to the caller's buffer: attributes, colour, point
// size and face name, as the property code asks. The attribute words come from tables in which a
// word is written when the masked bits equal its value. Each part but the face ends in a blank
// that separates it from the next, and a blank left at the end is cut off.
struct AttributeWord {
  const char* text;
  uint8_t mask;   // attribute bits looked at
  uint8_t value;  // what they must be
};

// Superscript and subscript look at 0x80 too, since their bits mean something else with it: 0x90
// masked with 0x90 is not 0x10, so an embossed font is not called superscript.
constexpr AttributeWord kAttributeWords[] = {
    {"Bold ", kFontBold, kFontBold},
    {"Italic ", kFontItalic, kFontItalic},
    {"Underline ", kFontUnderline, kFontUnderline},
    {"Strikethrough ", kFontStrike, kFontStrike},
    {"Superscript ", kFontEffect | kFontSuperscript, kFontSuperscript},
    {"Subscript ", kFontEffect | kFontSubscript, kFontSubscript},
};

struct HighlightWord {
  const char* text;
  uint16_t flag;
};

constexpr HighlightWord kHighlightWords[] = {
    {"HighlightYellow ", kEffectHighlightYellow},
    {"HighlightPink ", kEffectHighlightPink},
    {"HighlightBlue ", kEffectHighlightBlue},
};

// The shadow mask is 0xB0, so 0x80 must stand without 0x10 and 0x20: an embossed 0x90 fails here
// and matches the next entry.
constexpr AttributeWord kEffectWords[] = {
    {"Shadowed ", kFontEmboss | kFontExtrude, kFontEffect},
    {"Embossed ", kFontEmboss, kFontEmboss},
    {"Extruded ", kFontExtrude, kFontExtrude},
};

bool Wants(uint16_t property, uint16_t part) {
  return property == kFontPropertyAll || property == part;
}

void WriteAttributes(uint8_t attributes, uint16_t colour_flags, char* output) {
  // A font with a highlight is not plain, even when its attribute byte is 0.
  if (attributes == 0 && !(colour_flags & 0xF000)) {
    std::strcat(output, "Plain ");
    return;
  }
  for (const AttributeWord& w : kAttributeWords) {
    if ((attributes & w.mask) == w.value) std::strcat(output, w.text);
  }
  for (const HighlightWord& w : kHighlightWords) {
    if (colour_flags & w.flag) std::strcat(output, w.text);
  }
  for (const AttributeWord& w : kEffectWords) {
    if ((attributes & w.mask) == w.value) std::strcat(output, w.text);
  }
}

}  // namespace

int FormatFontSpec(uint32_t font_id, const uint8_t* colour_record, KavelRTItem* item,
                   char* output, uint16_t property) {
  // The parts are appended with strcat and strlen, so the buffer must start as an empty string.
  output[0] = '\0';
  if (Wants(property, kFontPropertyAttributes)) {
    // The highlight flags, when the record's length byte says it holds them.
    const bool has_flags = colour_record && colour_record[1] >= 4;
    // The low byte comes first: bytes 0x00 0x80 give 0x8000, the yellow highlight.
    const uint16_t flags = has_flags ? static_cast<uint16_t>(colour_record[2] | (colour_record[3] << 8)) : 0;
    WriteAttributes(FontIdAttributes(font_id), flags, output);
  }
  if (Wants(property, kFontPropertyColor)) {
    char colour[40];
    ColorToHexString(FontIdColor(font_id), nullptr, colour, 2, kClientPreferenceNotes);
    std::strcat(output, colour);
    std::strcat(output, " ");
  }
  if (Wants(property, kFontPropertyPointSize)) {
    const size_t used = std::strlen(output);
    // The longest text, "255pt ", takes 7 bytes with its terminator, so the limit of 8 never cuts
    // it.
    std::snprintf(output + used, 8, "%dpt ", FontIdPointSize(font_id));
  }
  char face[33] = "";
  if (Wants(property, kFontPropertyFace) && item && ItemCalls().FindFaceByID(item, FontIdFace(font_id), face)) {
    const size_t used = std::strlen(output);
    const size_t length = strnlen(face, 32);
    std::memcpy(output + used, face, length);
    output[used + length] = '\0';
  }
  const size_t length = std::strlen(output);
  // Without a face the text ends in a separator: "Bold 12pt " becomes "Bold 12pt".
  if (length && output[length - 1] == ' ') output[length - 1] = '\0';
  return 0;
}
