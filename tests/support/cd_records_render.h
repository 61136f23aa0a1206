// Builders of the records the renderer's element dispatch writes itself:
// section bars, colour and style records, rules, anchors, HTML attributes
// and borders (canonical layout, as cd_records.h builds the others).
#pragma once
#include <cstdint>
#include <string>

#include "tests/support/cd_records.h"

namespace testsupport {

// Section bar 0xFFAC: flags (title style in bits 28 to 30), title font,
// title (NUL-terminated).
Bytes SectionBarRecord(uint32_t flags, FontId font, const std::string& title);
// Colour record 210 with one colour value (flags, red, green, blue), or two
// for a gradient.
Bytes ColourValueRecord(uint16_t flags, uint8_t red, uint8_t green, uint8_t blue);
Bytes GradientColourRecord(uint16_t flags, const uint8_t first[3], const uint8_t second[3]);
// The style record (98) that sets a section's title style: kind 128, value.
Bytes SectionStyleRecord(uint32_t value);
// Horizontal rule 0xFFC9: flags, width, height, palette colour.
Bytes RuleRecord(uint32_t flags, uint16_t width, uint16_t height, uint16_t colour = 0);
// Anchor 0xFFCB with its name.
Bytes AnchorRecord(const std::string& name);
// HTML attributes 0xFF7A: id, class, style, title, extra and name texts.
struct HtmlAttributes {
  std::string id, class_name, style, title, extra, name;
};
Bytes HtmlAttributesRecord(const HtmlAttributes& a);
// A hotspot's script event 0xFFF9: the event (1 click, 5 mouse over, ...),
// the language (4 JavaScript) and the script's whole length; the script
// follows in parts 0xFFDC.
Bytes ScriptEventRecord(uint16_t type, uint16_t language, const std::string& script);
Bytes ScriptPartRecord(const std::string& script);
// Border 0xFFFC.
struct Border {
  uint16_t style = 1;
  uint16_t top = 0, left = 0, bottom = 0, right = 0;
  uint16_t flags = 0;  // 1 drop shadow
  uint16_t shadow = 0;
  uint16_t inner[4] = {0, 0, 0, 0};  // top, left, bottom, right
  uint16_t outer[4] = {0, 0, 0, 0};
  uint16_t colour_flags = 0;
  uint8_t red = 0, green = 0, blue = 0;
};
Bytes BorderRecord(const Border& b);

}  // namespace testsupport
