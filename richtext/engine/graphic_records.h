// Layouts of the records of graphics and their images that the graphic and
// attachment values read (host layout; offsets count from the start of the
// record, header included).
#pragma once
#include <cstdint>

namespace graphicrec {

// Graphic (153).
inline constexpr uint32_t kGraphicWidth = 6;    // twips, or pixels with kGraphicInPixels
inline constexpr uint32_t kGraphicHeight = 8;
inline constexpr uint32_t kGraphicResize = 22;  // 1: the size above is set
inline constexpr uint32_t kGraphicVersion = 24;
inline constexpr uint32_t kGraphicFlags = 25;
inline constexpr uint8_t kGraphicInPixels = 0x01;
inline constexpr uint8_t kGraphicVersion2 = 2;

// Bitmap header (149): pixels.
inline constexpr uint32_t kBitmapWidth = 22;
inline constexpr uint32_t kBitmapHeight = 24;
// Bitmap segment (150).
inline constexpr uint32_t kBitmapSegmentSize = 16;

// Image header (125).
inline constexpr uint32_t kImageType = 6;
inline constexpr uint32_t kImageWidth = 8;
inline constexpr uint32_t kImageHeight = 10;
inline constexpr uint32_t kImageDataSize = 12;      // 32-bit; also of the PNG header (82)
inline constexpr uint32_t kImageSegmentCount = 16;  // 32-bit; 0: the data lives elsewhere
inline constexpr uint16_t kImageGif = 1;
inline constexpr uint16_t kImageJpeg = 2;
// PNG header (82).
inline constexpr uint32_t kPngSegmentCount = 8;     // 16-bit
// Image segment (124).
inline constexpr uint32_t kSegmentDataSize = 6;
inline constexpr uint32_t kSegmentSize = 8;
inline constexpr uint32_t kSegmentData = 10;

// Storage link (0xFFC4).
inline constexpr uint32_t kStorageLinkKind = 4;
inline constexpr uint32_t kStorageLinkNameLength = 10;
inline constexpr uint32_t kStorageLinkName = 24;
inline constexpr uint16_t kStorageLinkAttachment = 1;
inline constexpr uint16_t kStorageLinkURL = 4;
inline constexpr uint16_t kStorageLinkAttachment6 = 6;

// Alternate text (0xFFCA).
inline constexpr uint32_t kAltTextLength = 4;
inline constexpr uint32_t kAltText = 12;

// Records of the graphics repair and of graphic storage.
inline constexpr uint32_t kImageHeaderLength = 28;
inline constexpr uint32_t kImageHeaderDataSize = 12;  // 32-bit
inline constexpr uint32_t kImageHeaderSegments = 16;  // 32-bit
inline constexpr uint16_t kImagePng = 3;
// PNG header (82), 20 bytes: type 4, 32-bit data size and segment count.
inline constexpr uint32_t kPngHeaderLength = 20;
inline constexpr uint32_t kPngType = 2;
inline constexpr uint32_t kPngDataSize = 4;
inline constexpr uint32_t kPngSegments = 8;
inline constexpr uint16_t kPngHeaderType = 4;
// Bitmap header (149), 38 bytes.
inline constexpr uint32_t kBitmapHeaderLength = 38;
inline constexpr uint32_t kBitmapDestWidth = 6;
inline constexpr uint32_t kBitmapDestHeight = 8;
inline constexpr uint32_t kBitmapBitsPerPixel = 26;
inline constexpr uint32_t kBitmapSamples = 28;
inline constexpr uint32_t kBitmapBitsPerSample = 30;
inline constexpr uint32_t kBitmapSegments = 32;
inline constexpr uint32_t kBitmapColours = 34;
inline constexpr uint32_t kBitmapPatterns = 36;
// Metafile header (159) and segment (155).
inline constexpr uint32_t kMetafileSize = 16;      // 32-bit, bytes
inline constexpr uint32_t kMetafileSegments = 20;  // 16-bit
inline constexpr uint32_t kMetafileDataSize = 6;
inline constexpr uint32_t kMetafileData = 10;
// Storage link (0xFFC4): the fixed part before the name.
inline constexpr uint32_t kStorageLinkFixed = 24;
inline constexpr uint32_t kStorageLinkField6 = 6;

}  // namespace graphicrec
