// Style mappings: CSS style and class names that the HTML renderer writes for
// text of a given font (and, for given mappings, paragraph and text).
#pragma once
#include <cstdint>

inline constexpr uint16_t kStyleMappingFont = 4;       // an active font mapping
inline constexpr uint16_t kStyleMappingInternal = 16;  // made by the renderer itself

// One mapping, zero-filled when made, taken from the ordinary heap (malloc).
struct _StyleMapping_Info {
  uint8_t font[26];             // begins with the 32-bit font ID: face, attributes, colour, size
  uint32_t font_mask[6];        // compare face, size, colour, attributes, required, excluded
  uint8_t paragraph[90];        // paragraph definition compared by the renderer
  uint32_t paragraph_options;   // how the renderer compares it
  char* text;                   // text compared by the renderer
  char style_name[128];
  char class_name[32];
  uint16_t tab_width;           // blanks a tab becomes in the renderer (0: its default; above 80: one blank)
  uint16_t flags;               // kStyleMapping*; 1, 2 and 0x80 are renderer options
  _StyleMapping_Info* next;
};

// The 32-bit font ID at the start of the mapping's font.
uint32_t StyleMappingFontID(const _StyleMapping_Info* mapping);
// Frees every node of a list; the head ends null.
void ClearStyleMappingList(_StyleMapping_Info*& head);
