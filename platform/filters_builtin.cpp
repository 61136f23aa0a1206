// The built-in filters: picture imports that write bitmap records, and a
// plain-text export.
#include "platform/filters_builtin.h"

#include <gd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/annotate_internal.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/gif_write.h"
#include "platform/image_header.h"
#include "platform/status.h"

namespace plat::filters {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kCompositeType = 1;  // the type word of a CD-record file
// 256 MiB (268435456 bytes), checked before the buffer is sized, so a huge file fails without a
// huge allocation.
constexpr size_t kMaxInput = size_t{256} << 20;

bool ReadFile(const char* path, Bytes* out) {
  if (path == nullptr) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg answers -1 when the seek failed, which the first test catches before the cast to
  // unsigned.
  if (size < 0 || static_cast<uint64_t>(size) > kMaxInput) return false;
  in.seekg(0);
  out->resize(static_cast<size_t>(size));
  // An empty file counts as read; the callers refuse it later by its content.
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out->data()), size)) || size == 0;
}

// Written under a part name and renamed when whole.
bool WriteFile(const char* path, const Bytes& bytes) {
  return WriteThroughPartFile(path, ERR_IO, [&](const char* part) -> STATUS {
           std::FILE* out = std::fopen(part, "wb");
           if (out == nullptr) return ERR_IO;
           const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
           // fclose comes first in the condition so that the file is closed even after a short
           // write; it also reports buffered bytes that could not reach the disk.
           return std::fclose(out) == 0 && ok ? STATUS(NOERROR) : STATUS(ERR_IO);
         }) == NOERROR;
}

// A truecolour picture as palette indexes: exact for up to 256 colours,
// else reduced to 256 by libgd.
[[nodiscard]] STATUS ToIndexed(gdImagePtr picture, bitmap::IndexedImage* image) {
  if (picture::ExactPalette(picture, image)) return NOERROR;
  // ExactPalette may have added colours before it gave up; left in place, they would shift every
  // index taken from libgd's palette.
  image->palette.clear();
  // The 0 turns dithering off, and 256 is the most colours a one-byte index can name.
  std::unique_ptr<gdImage, void (*)(gdImagePtr)> palette(gdImageCreatePaletteFromTrueColor(picture, 0, 256),
                                                         gdImageDestroy);
  if (!palette) return ERR_NO_MEMORY;
  gdImagePtr im = palette.get();
  image->width = static_cast<uint32_t>(gdImageSX(im));
  image->height = static_cast<uint32_t>(gdImageSY(im));
  // At least one colour, so that the palette is never empty and colours - 1 below never goes
  // negative.
  const int colours = std::max(1, gdImageColorsTotal(im));
  for (int i = 0; i < colours; ++i)
    image->palette.push_back({static_cast<uint8_t>(im->red[i]), static_cast<uint8_t>(im->green[i]),
                              static_cast<uint8_t>(im->blue[i])});
  image->pixels.resize(size_t{image->width} * image->height);
  // Rows are stored without padding, top row first. Each index is held inside the palette: with
  // 200 colours, an index of 230 becomes 199.
  for (uint32_t y = 0; y < image->height; ++y)
    for (uint32_t x = 0; x < image->width; ++x)
      image->pixels[size_t{y} * image->width + x] = static_cast<uint8_t>(std::min<int>(im->pixels[y][x], colours - 1));
  return NOERROR;
}

// Type word, graphic record (version 2), bitmap group.
Bytes CompositeFile(const bitmap::IndexedImage& image) {
  Bytes out = {static_cast<uint8_t>(kCompositeType), 0};
  // Everything not set here stays zero. Because byte 1 is 0, the record has the header form with a
  // four-byte length from byte 2, low byte first, which ExportText also reads.
  Bytes graphic(bitmap::kGraphicSize, 0);
  graphic[0] = static_cast<uint8_t>(kSigGraphic);
  graphic[2] = static_cast<uint8_t>(bitmap::kGraphicSize);
  graphic[24] = 2;
  out.insert(out.end(), graphic.begin(), graphic.end());
  bitmap::EncodeBitmap(image, &out);
  return out;
}

// Checks run from cheap to costly: read the file, read its header, compare the size with the
// limits, and only then decode. The output is written last, so a failed import leaves a file
// already at work_file as it was.
[[nodiscard]] STATUS ImportPicture(char* work_file, const char* source, picture::ImageKind expected) {
  if (work_file == nullptr || source == nullptr) return ERR_BAD_ARGUMENT;
  Bytes bytes;
  if (!ReadFile(source, &bytes)) return ERR_IO;
  picture::ImageKind kind;
  uint32_t width, height;
  // The kind comes from the file's content, not its name, so a GIF given to IPNG is refused here.
  if (picture::ReadImageHeader(bytes.data(), bytes.size(), &kind, &width, &height) != picture::HeaderResult::Size ||
      kind != expected)
    return ERR_IMAGE_FORMAT;
  // Judged on the header's width and height, before decoding allocates memory for the pixels.
  if (bitmap::CheckImageSize(width, height) != NOERROR) return ERR_IMAGE_TOO_LARGE;
  std::unique_ptr<gdImage, void (*)(gdImagePtr)> picture(
      annotate::DecodePictureBytes(bytes.data(), bytes.size(), bitmap::kMaxSide), gdImageDestroy);
  if (!picture) return ERR_IMAGE_FORMAT;
  bitmap::IndexedImage image;
  STATUS status = ToIndexed(picture.get(), &image);
  if (status != NOERROR) return status;
  return WriteFile(work_file, CompositeFile(image)) ? NOERROR : ERR_IO;
}

// Each kind gets a function of its own, because a FilterEntry is a plain function pointer and
// cannot carry the expected kind with it.
template <picture::ImageKind kKind>
[[nodiscard]] STATUS ImportEntry(char* work_file, uint16_t, FILTERMODULE, const char*, const char* source) {
  return ImportPicture(work_file, source, kKind);
}

const char* ImportMessages(STATUS status) {
  switch (status) {
    case ERR_IO: return "The picture file could not be read, or the output could not be written";
    case ERR_IMAGE_FORMAT: return "The file is not a picture of the kind this filter reads, or it is damaged";
    case ERR_IMAGE_TOO_LARGE: return "The picture is too large to import";
    // Null makes FilterModuleMessage fall back to its numbered text.
    default: return nullptr;
  }
}

// The text of a CD-record file: CDTEXT records (0xFF85: signature and
// length words, a 4-byte font, the text) and a line break per paragraph
// record (129).
[[nodiscard]] STATUS ExportText(char* work_file, uint16_t, FILTERMODULE, const char*, const char* target) {
  Bytes file;
  if (work_file == nullptr || target == nullptr || !ReadFile(work_file, &file)) return ERR_IO;
  if (file.size() < 2) return ERR_IMAGE_FORMAT;
  Bytes text;
  // Starts behind the type word. A single byte left at the end is too short for a header and ends
  // the walk without an error.
  for (size_t pos = 2; pos + 2 <= file.size();) {
    const uint16_t word = static_cast<uint16_t>(file[pos] | file[pos + 1] << 8);
    size_t length;
    // The second byte selects the header form: 0xFF means a two-byte length follows, 0 a four-byte
    // length, and anything else is itself the length. The bytes 81 02 are thus a paragraph record
    // (129) of length 2.
    if (word > 0xFEFF) {
      // A header cut off by the end of the file ends the walk, and the text gathered so far is
      // still written.
      if (pos + 4 > file.size()) break;
      length = file[pos + 2] | file[pos + 3] << 8;
    } else if (file[pos + 1] != 0) {
      length = file[pos + 1];
    } else {
      if (pos + 6 > file.size()) break;
      length = file[pos + 2] | file[pos + 3] << 8 | static_cast<size_t>(file[pos + 4]) << 16 |
               static_cast<size_t>(file[pos + 5]) << 24;
    }
    // The length includes the header, so less than 2 is damage, and 0 would keep the loop on the
    // same record for ever. The loop condition keeps pos below the file size, so the subtraction
    // cannot wrap.
    if (length < 2 || length > file.size() - pos) return ERR_IMAGE_FORMAT;
    // Skips 4 bytes of header and 4 of font: a record of length 13 yields 5 bytes of text.
    if (word == kSigText && length >= 8) text.insert(text.end(), file.begin() + pos + 8, file.begin() + pos + length);
    // Paragraphs before the first text add no line break, so the output does not open with blank
    // lines for them.
    if (word <= 0xFEFF && file[pos] == kSigParagraph && file[pos + 1] != 0 && !text.empty()) text.push_back('\n');
    // Records start at even offsets, so a length of 13 moves on by 14. The padding may carry pos
    // one past the end, which the loop condition catches.
    pos += length + (length & 1);
  }
  return WriteFile(target, text) ? NOERROR : ERR_IO;
}

const char* ExportMessages(STATUS status) {
  switch (status) {
    case ERR_IO: return "The rich text file could not be read, or the text file could not be written";
    case ERR_IMAGE_FORMAT: return "The rich text file is damaged";
    default: return nullptr;
  }
}

}  // namespace

// Built at the first call and kept for the whole run, so the reference stays valid. The registry
// copies these names as its keys unchanged.
const std::vector<BuiltinFilter>& BuiltinFilters() {
  static const std::vector<BuiltinFilter> filters = {
      {"IGIF", ImportEntry<picture::ImageKind::Gif>, ImportMessages},
      {"IJPEG", ImportEntry<picture::ImageKind::Jpeg>, ImportMessages},
      {"IPNG", ImportEntry<picture::ImageKind::Png>, ImportMessages},
      {"IBMP", ImportEntry<picture::ImageKind::Bmp>, ImportMessages},
      {"XTEXT", ExportText, ExportMessages},
  };
  return filters;
}

}  // namespace plat::filters
