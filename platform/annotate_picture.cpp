// Pictures passed to the icon drawing as "CUSTOM,", "GIF," or "JPEG." text.
#include <gd.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/annotate_internal.h"
#include "platform/image_header.h"

namespace plat::annotate {
namespace {

// Base64 text longer than this is not read (about 3 MB of picture).
constexpr size_t kMaxIconText = 4u << 20;

// Accepts the standard and the URL alphabet, skips white space and stops at the first "=". Output
// is appended to *out, which may hold part of the data when the call returns false.
bool Base64Decode(std::string_view text, std::vector<uint8_t>* out) {
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+' || c == '-') v = 62;
    else if (c == '/' || c == '_') v = 63;
    else if (c == '=') break;
    else if (std::isspace(static_cast<unsigned char>(c))) continue;
    else return false;
    bits = bits << 6 | static_cast<uint32_t>(v);
    if (++count == 4) {
      out->insert(out->end(), {static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8),
                               static_cast<uint8_t>(bits)});
      bits = 0;
      count = 0;
    }
  }
  // Two left-over characters carry 12 bits and give one byte, three carry 18 bits and give two.
  // "TWE=" leaves 79236 in bits: shifted by 10 that is 77, and shifted by 2 its low byte is 97, so
  // the result is "Ma".
  if (count == 2) out->push_back(static_cast<uint8_t>(bits >> 4));
  if (count == 3) out->insert(out->end(), {static_cast<uint8_t>(bits >> 10), static_cast<uint8_t>(bits >> 2)});
  // A single left-over character has just 6 bits, too few for a byte, so the text counts as
  // malformed.
  return count != 1;
}

// Compares without regard to case and cuts the prefix off the view. Which of the three it was is
// not reported, since DecodePictureBytes takes the kind from the bytes.
bool StripPrefix(std::string_view* text) {
  for (std::string_view prefix : {"CUSTOM,", "GIF,", "JPEG,"}) {
    if (text->size() < prefix.size()) continue;
    bool same = true;
    for (size_t i = 0; i < prefix.size() && same; ++i)
      same = std::toupper(static_cast<unsigned char>((*text)[i])) == prefix[i];
    if (same) {
      text->remove_prefix(prefix.size());
      return true;
    }
  }
  return false;
}

// Swallows libgd's messages. The error method is global to the process, so setting it once
// silences other uses of libgd as well.
void Quiet(int, const char*, va_list) {}

}  // namespace

gdImagePtr DecodePictureBytes(const uint8_t* bytes, size_t size, uint32_t max_side) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { gdSetErrorMethod(Quiet); });  // bad pictures are expected here
  // libgd takes the length as an int, hence the upper bound.
  if (bytes == nullptr || size == 0 || size > INT32_MAX) return nullptr;
  picture::ImageKind kind;
  uint32_t width, height;
  // The sizes are checked from the header before decoding, so a small file that announces a huge
  // picture does not make libgd allocate it.
  if (picture::ReadImageHeader(bytes, size, &kind, &width, &height) != picture::HeaderResult::Size) return nullptr;
  if (width == 0 || height == 0 || width > max_side || height > max_side) return nullptr;
  if (kind == picture::ImageKind::Gif &&  // the frame may be larger than the screen
      (!picture::GifFirstFrameSize(bytes, size, &width, &height) || width > max_side || height > max_side))
    return nullptr;
  void* data = const_cast<uint8_t*>(bytes);
  const int length = static_cast<int>(size);
  gdImagePtr im = nullptr;
  switch (kind) {
    case picture::ImageKind::Gif: im = gdImageCreateFromGifPtr(length, data); break;
    case picture::ImageKind::Png: im = gdImageCreateFromPngPtr(length, data); break;
    case picture::ImageKind::Jpeg: im = gdImageCreateFromJpegPtr(length, data); break;
    case picture::ImageKind::Bmp: im = gdImageCreateFromBmpPtr(length, data); break;
    default: break;
  }
  if (im == nullptr) return nullptr;
  // The decoded size is checked again, as it may differ from what the header reader found. Palette
  // pictures are converted, so callers can count on truecolour; on failure the picture is released
  // here, because the caller sees only null.
  if (gdImageSX(im) > static_cast<int>(max_side) || gdImageSY(im) > static_cast<int>(max_side) ||
      (!gdImageTrueColor(im) && !gdImagePaletteToTrueColor(im))) {
    gdImageDestroy(im);
    return nullptr;
  }
  return im;
}

gdImagePtr DecodeIconPicture(std::string_view icon, uint32_t max_side) {
  // The length limit applies to the text after the prefix and is checked before decoding allocates
  // anything. A prefix with nothing behind it decodes to no bytes and gives null in
  // DecodePictureBytes.
  if (!StripPrefix(&icon) || icon.size() > kMaxIconText) return nullptr;
  std::vector<uint8_t> bytes;
  if (!Base64Decode(icon, &bytes)) return nullptr;
  return DecodePictureBytes(bytes.data(), bytes.size(), max_side);
}

}  // namespace plat::annotate
