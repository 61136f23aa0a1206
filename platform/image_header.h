// The kind and pixel size of a picture, read from its first bytes
// (internal). Outside input: any bytes give an answer, never a read past
// `size`.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat::picture {

enum class ImageKind { Unknown, Gif, Png, Jpeg, Bmp };

enum class HeaderResult {
  Size,        // kind, width and height are known
  NeedMore,    // the bytes so far begin a picture but end before its size
  NotAPicture  // no picture of a kind read here (or a damaged header)
};

// GIF (screen size), PNG (IHDR), JPEG (the first start-of-frame marker) and
// BMP (the info header; a negative height counts by its magnitude).
HeaderResult ReadImageHeader(const uint8_t* data, size_t size, ImageKind* kind, uint32_t* width,
                             uint32_t* height);

// The size of the first frame of a whole GIF file (its image descriptor,
// which may differ from the screen size); false when none is found.
bool GifFirstFrameSize(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height);

}  // namespace plat::picture
