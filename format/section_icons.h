// The pictures of a section's expand and collapse links that a book
// carries (GIFs of 16 x 16 pixels, as base64 text), and the bits of the word
// in which a rendering says which of the section icons its page named.
#pragma once
#include <cstdint>

inline constexpr int32_t kSectionCollapseIconUsed = 1;
inline constexpr int32_t kSectionExpandIconUsed = 2;

inline constexpr char kCollapseIconGif[] =
    "R0lGODlhEAAQAIEAAP///0p+uwAAAAAAACwAAAAAEAAQAAACkQQIECBAgAABAgQIECBAgAABAgQIECBAgAABAgQIECBAgAABAgQI"
    "ECBAgAABAgQIECBAgAABAgQIECBAgAABAgQIMGHChAkBAgQIMGHChAkBAgQIECBAgAABAgQIECBAgAABAgQIECBAgAABAgQIECBA"
    "gAABAgQIECBAgAABAgQIECBAgAABAgQIECBAgAABAgUAOw==";
inline constexpr char kExpandIconGif[] =
    "R0lGODlhEAAQAIEAAP///0p+uwAAAAAAACwAAAAAEAAQAAACkQQIECBAgAABAgQIECBAgAABAgQIECBAgAABAgQIECBAgAABAgQI"
    "ECDCgAABAgQIECDCgAABAgQIECDCgAABAgQIMGHChAkBAgQIMGHChAkBAgQIECDCgAABAgQIECDCgAABAgQIECDCgAABAgQIECBA"
    "gAABAgQIECBAgAABAgQIECBAgAABAgQIECBAgAABAgUAOw==";
