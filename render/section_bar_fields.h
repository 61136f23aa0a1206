// What a section bar record (0xFFAC) and the records after it say, read in
// one place for both writers of section bars: the record loop's and the
// hotspot renderer's, whose markup differs.
#pragma once
#include <cstdint>

struct cdrecord_info;
struct render_info;

struct section_bar_fields {
  uint32_t flags = 0;
  uint32_t font = 0;                      // face, attributes, colour index, size
  const char* title = nullptr;            // in the record, not terminated
  uint16_t title_length = 0;
  unsigned style = 0;                     // 0 to 6 from the flags, 7 to 10 from a style record
  bool extended_style = false;            // a style record gave the style
  const cdrecord_info* colour = nullptr;  // a colour record right after the bar
  bool colour_rgb = false;                // ... that gives a red, green and blue value
  bool expanded = true;                   // shown open (always, unless sections are in CSS)
  bool hidden_when_expanded = false;
};

// The bar's fields; a record too short for a field leaves it empty.
section_bar_fields ReadSectionBarFields(const render_info* context, const cdrecord_info* bar);
