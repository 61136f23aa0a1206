// Pixel sizes read from the first bytes of GIF, JPEG and PNG pictures. The
// bytes are outside input: nothing is read past `size`.
#pragma once
#include <cstddef>
#include <cstdint>

namespace imagesize {

// The logical screen size (bytes 6 to 9) of data that begins with "GIF"
// (with `check_signature`) or of any 10 bytes or more.
bool GifScreenSize(const uint8_t* data, size_t size, uint16_t* width, uint16_t* height,
                   bool check_signature = true);

// Which start-of-frame markers give a JPEG's size: the baseline and
// progressive ones (0xC0 to 0xC3) or every one of them.
enum class FrameMarkers { kFirstFour, kAll };

// The size of the first start-of-frame marker found after the 2-byte
// start-of-image, scanning while more than 10 bytes remain.
bool JpegFrameSize(const uint8_t* data, size_t size, FrameMarkers markers, uint16_t* width, uint16_t* height);

// The PNG signature and the first chunk's width and height (each held
// within 16 bits); *ihdr tells whether that chunk is "IHDR".
bool PngSize(const uint8_t* data, size_t size, uint16_t* width, uint16_t* height, bool* ihdr);

// A PNG side, written as 4 big-endian bytes, held within 16 bits: one past
// 65,535 is 65,535.
uint16_t HeldPngSide(const uint8_t* bytes);

// A size written as a decimal number at the start of a text, held within a
// 16-bit field: a negative number is 0, one past 65,535 is 65,535, no
// number is 0.
uint16_t HeldDecimalSize(const char* text);

}  // namespace imagesize
