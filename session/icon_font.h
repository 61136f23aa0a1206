// The font used for the captions of attachment icons.
#pragma once
#include <cstdint>

class RAZAviZiredod;

inline constexpr uint16_t kIconFontFileSize = 64;
// The font file (kIconFontFileSize bytes) and point size for an icon
// caption. 1; 0 when an output is missing.
int GetIconFontForText(RAZAviZiredod* session, const char* caption, const char* options,
                       int use_defaults, char* font_file, uint32_t* point_size);
