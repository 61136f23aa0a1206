// Writing pictures as GIF files (internal).
#pragma once
#include <gd.h>

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"
#include "platform/types.h"

namespace plat::picture {

// The GIF of an indexed picture: its palette as the colour table, its
// indexes as the pixels; a transparent index past 255 is not written.
// ERR_BAD_ARGUMENT for an empty or oversized picture, a palette of
// more than 256 colours or pixels that do not fill the picture.
[[nodiscard]] STATUS WriteGif(const bitmap::IndexedImage& image, std::vector<uint8_t>* gif);

// The colours of a truecolour picture as a palette, exactly, with its pixels
// as indexes (alpha is not kept); false when it has more than 256 colours.
bool ExactPalette(gdImagePtr picture, bitmap::IndexedImage* image);

}  // namespace plat::picture
