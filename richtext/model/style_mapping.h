// Style mappings: CSS style and class names that the HTML renderer writes for
// text of a given font (and, for given mappings, paragraph and text).
#pragma once
#include <cstdint>

inline constexpr uint16_t kStyleMappingByName = 1;     // paragraphs of a named style
inline constexpr uint16_t kStyleMappingByParagraph = 2;  // paragraphs whose definition matches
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
  // What the renderer compares and writes for a paragraph: the named style
  // it applies to (flag 1), the list kinds a definition must have and must
  // not have with the attributes to compare (flag 2, the markers of a parsed
  // paragraph string), and the wrapper around a run of such paragraphs.
  char paragraph_style[36];
  uint32_t list_include;
  uint32_t list_exclude;
  uint32_t paragraph_markers[21];
  char wrapper_open[128];
  char wrapper_close[32];
};

// The 32-bit font ID at the start of the mapping's font.
uint32_t StyleMappingFontID(const _StyleMapping_Info* mapping);
// Frees every node of a list; the head ends null.
void ClearStyleMappingList(_StyleMapping_Info*& head);
