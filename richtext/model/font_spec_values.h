// The values of a font specification as the action context holds them: the
// parsed values, and which parts the specification named.
#pragma once
#include <cstdint>

// The parsed values of one specification. The first four bytes are laid out
// as a font ID.
struct FontSpec {
  uint8_t face;
  uint8_t attributes;        // replace the font's attribute bits
  uint8_t colour;            // palette index
  uint8_t point_size;        // 1 to 200
  uint8_t attributes_add;    // ORed in
  uint8_t attributes_clear;  // removed
  uint16_t effects_add;
  uint16_t effects_clear;
  uint32_t rgb;
  uint16_t effects;          // resulting effect bits
  uint8_t colour_record[4];  // red, green, blue, 0 (filled when a run needs a colour record)
};

// Which parts a specification named; a part whose flag is 0 is left alone.
struct FontSpecGiven {
  uint32_t face;
  uint32_t point_size;
  uint32_t colour;
  uint32_t attributes;
  uint32_t attributes_add;
  uint32_t attributes_clear;
  uint32_t effects;
  uint32_t effects_add;
  uint32_t effects_clear;
};

// An item font specification as the operation last parsed it into its
// action font, with what the parse read besides the text: the item's face
// table (its entry count and a digest of its entries) and the client
// preference. Zeroed, it keeps nothing.
inline constexpr uint32_t kKeptFontSpecTextSize = 100;  // the parsed part of a text, terminated
struct KeptFontSpec {
  char text[kKeptFontSpecTextSize];
  uint64_t faces_digest;
  uint32_t client_preference;
  uint16_t face_count;
  uint8_t kept;
  FontSpec specs[2];
  FontSpecGiven given[2];
};
