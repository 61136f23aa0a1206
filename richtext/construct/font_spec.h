// Font specifications: texts such as "Bold 12pt Arial Red" or "+Italic
// -Underline" parsed into what to set, add or clear of a font, and a font ID
// written back as such a text.
//
// A font ID is 4 bytes: face ID, attribute bits, colour (palette index),
// point size; as a 32-bit number the face is the low byte.
#pragma once
#include <cstdint>

#include "richtext/model/model.h"

class KavelRTItem;
struct rtaction_info;

// Attribute bits of a font ID. With 0x80 set, 0x10 and 0x20 change meaning.
enum : uint8_t {
  kFontBold = 0x01,
  kFontItalic = 0x02,
  kFontUnderline = 0x04,
  kFontStrike = 0x08,
  kFontSuperscript = 0x10,
  kFontSubscript = 0x20,
  kFontEffect = 0x80,  // alone: shadow
  kFontEmboss = 0x90,
  kFontExtrude = 0xA0,
};

// Effect bits (the flags of the text's colour value).
enum : uint16_t {
  kEffectSystemColor = 0x0009,
  kEffectHighlightBlue = 0x2000,
  kEffectHighlightPink = 0x4000,
  kEffectHighlightYellow = 0x8000,
  kEffectHighlights = 0xE000,
};

inline uint8_t FontIdFace(uint32_t id) { return id & 0xFF; }
inline uint8_t FontIdAttributes(uint32_t id) { return (id >> 8) & 0xFF; }
inline uint8_t FontIdColor(uint32_t id) { return (id >> 16) & 0xFF; }
inline uint8_t FontIdPointSize(uint32_t id) { return (id >> 24) & 0xFF; }
inline uint32_t MakeFontId(uint8_t face, uint8_t attributes, uint8_t colour, uint8_t size) {
  return face | (attributes << 8) | (colour << 16) | (static_cast<uint32_t>(size) << 24);
}

// The names a font specification is read with: a font table as an item
// keeps it, in table order, entries of 34 bytes (face ID, family byte, face
// name of 32 bytes, zero-terminated); and the client preference of the
// item's session, which says what its colour words mean (1 Notes, 0 Web).
struct FontFaceList {
  const uint8_t* entries;
  uint16_t count;
  uint32_t client_preference = 1;
};
inline constexpr uint16_t kFontFaceEntrySize = 34;

inline constexpr uint16_t kFontSpecTextMax = 99;  // longer texts are cut

// Parses `spec` into entry 0 and `match` (may be null) into entry 1 of both
// arrays, which are zeroed first. Faces are looked up in `faces` (may be
// null: only the generic families name a face, and colour words have
// their Notes meaning). 1028 when `spec` is null.
uint16_t ParseFontSpec(const char* spec, const char* match, const FontFaceList* faces,
                       FontSpec specs[2], FontSpecGiven given[2]);

// ParseFontSpec of an item's font specification (`spec`, no match text)
// into the operation's action font (c->fonts, c->font_masks), with the
// item's faces. A text parsed last in the operation, with the same faces
// and client preference, is taken as it was then.
uint16_t ParseItemFontSpec(rtaction_info* c, const char* spec);

// The font ID with the first font of `spec` applied, its face named by the
// item's font table; the ID unchanged when `spec` is null or does not parse.
uint32_t FontIdWithSpec(const KavelRTItem* item, const char* spec, uint32_t font_id);

// Property codes of FormatFontSpec.
enum : uint16_t {
  kFontPropertyAll = 2317,
  kFontPropertyColor = 2318,
  kFontPropertyFace = 2319,
  kFontPropertyPointSize = 2328,
  kFontPropertyAttributes = 2333,
};

// Writes the font ID as a specification text: attributes, colour (hex),
// size, face name from the item's font table (item may be null), each only
// when the property code asks for it. colour_record (may be null) is the
// run's colour record (signature 210), read for its highlight flags.
// Output needs 160 bytes. Returns 0.
int FormatFontSpec(uint32_t font_id, const uint8_t* colour_record, KavelRTItem* item,
                   char* output, uint16_t property);
