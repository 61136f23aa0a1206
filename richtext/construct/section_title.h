// The section builder's title bar: its flags and border style from the
// section options.
#pragma once
#include <cstdint>

class RAZAviZiredod;

namespace construct_detail {

// Title bar record (0xFFAC): flags at 4, the title's font ID at 8, the
// colour index at 12, the terminated title from 14.
namespace section_title {
inline constexpr uint32_t kFlags = 4;
inline constexpr uint32_t kFont = 8;
inline constexpr uint32_t kColour = 12;
inline constexpr uint32_t kTitle = 14;
inline constexpr uint32_t kFixed = 15;            // the head and the terminator
inline constexpr uint32_t kColourPresent = 0x4000000;
inline constexpr uint32_t kStyleShift = 28;
inline constexpr uint32_t kTitleMax = 4096 - kFixed - 1;
}  // namespace section_title

struct SectionStyle {
  uint32_t flags;        // title bar flags, border style in bits 28 to 30
  uint32_t variant;      // section style variant; 5 and above: none
};
inline constexpr uint32_t kNoVariant = 0xFFFFFFFF;

// The flags and style of the section options (null: none).
SectionStyle ReadSectionStyle(RAZAviZiredod* session, const char* options);

}  // namespace construct_detail
