// Pieces of the icon drawing (internal).
#pragma once
#include <gd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::annotate {

// The installed fonts that draw `text` in a face named by its name or by a
// font file path: a path is read by its base name ("arialuni.ttf",
// "meiryo.ttc", ...), which names a face and, for some, a language.
// files[0] is fontconfig's best match for the face; a character it lacks is
// drawn in the first of the face's fallbacks that has it. `font_of` gives
// the index in `files` of each character. No files when fontconfig finds no
// font at all.
struct CaptionFonts {
  std::vector<std::string> files;
  std::vector<uint8_t> font_of;
};
CaptionFonts ChooseCaptionFonts(std::string_view face_or_file, const std::u32string& text);

// The code points of UTF-8 text (bytes that are no UTF-8 become U+FFFD).
std::u32string DecodeUtf8(std::string_view text);

// A truecolour picture decoded from GIF, PNG, JPEG or BMP bytes (the bytes
// tell the kind); null when they cannot be read or a side passes max_side
// (the frame of a GIF as well as its screen).
gdImagePtr DecodePictureBytes(const uint8_t* bytes, size_t size, uint32_t max_side);

// A truecolour picture decoded from an icon text ("CUSTOM,", "GIF," or
// "JPEG," and base64); null when it cannot be read or passes the limit.
gdImagePtr DecodeIconPicture(std::string_view icon, uint32_t max_side);

// Draws the built-in icon of a file extension (with or without its dot;
// empty: a plain page) on a new truecolour picture.
gdImagePtr DrawFileIcon(std::string_view extension);

// Parses "rgba(r,g,b,a)": false when the text is not of that form.
struct Rgba {
  int r = 255, g = 255, b = 255;
  double a = 1.0;
};
bool ParseRgba(std::string_view text, Rgba* out);

}  // namespace plat::annotate
