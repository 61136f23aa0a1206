// Pictures and buffers written to files, and the CD-record file of an image
// import filter rewritten around the image file's own bytes.
#include <cstdio>
#include <cstring>
#include <vector>

#include "copy/copy_services.h"
#include "copy/file_writes.h"
#include "copy/graphic_group.h"
#include "copy/image_segments.h"
#include "platform/files.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint16_t kCannotWrite = 0xFFFF;
constexpr uint32_t kTypeWordSize = 2;
constexpr uint32_t kBitmapHeaderLength = 38;

struct File {
  std::FILE* handle = nullptr;
  File(const char* path, const char* mode) : handle(path ? std::fopen(path, mode) : nullptr) {}
  ~File() {
    if (handle) std::fclose(handle);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  explicit operator bool() const { return handle != nullptr; }
  bool Read(void* bytes, size_t count) { return std::fread(bytes, 1, count, handle) == count; }
  bool Write(const void* bytes, size_t count) { return count == 0 || std::fwrite(bytes, 1, count, handle) == count; }
  // Closes the file: false when the last writes did not reach it.
  bool Close() {
    const bool ok = std::fclose(handle) == 0;
    handle = nullptr;
    return ok;
  }
};

// The bytes of a segment record laid out for a CD-record file.
std::vector<uint8_t> SegmentRecord(const uint8_t* data, uint32_t count) {
  const uint32_t even = count + (count & 1);
  std::vector<uint8_t> record(image_segment::kHead + even, 0);
  WriteWord(record.data(), kSigImageSegment);
  WriteDword(record.data() + 2, uint32_t(record.size()));
  WriteWord(record.data() + image_segment::kDataSize, uint16_t(count));
  WriteWord(record.data() + image_segment::kSegmentSize, uint16_t(even));
  std::memcpy(record.data() + image_segment::kHead, data, count);
  return record;
}

std::vector<uint8_t> ImageHeaderRecord(int32_t type, uint16_t width, uint16_t height, uint32_t size) {
  std::vector<uint8_t> record(image_header::kLength, 0);
  WriteWord(record.data(), kSigImageHeader);
  WriteDword(record.data() + 2, image_header::kLength);
  WriteWord(record.data() + image_header::kType, uint16_t(type));
  WriteWord(record.data() + image_header::kWidth, width);
  WriteWord(record.data() + image_header::kHeight, height);
  WriteDword(record.data() + image_header::kDataSize, size);
  WriteDword(record.data() + image_header::kSegmentCount, graphicgroup::SegmentCount(size));
  return record;
}

// The size of an open file, or -1.
long FileSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  return std::fseek(file, 0, SEEK_SET) == 0 ? size : -1;
}

}  // namespace

uint16_t WriteBufferToFile(const char* path, const void* bytes, uint16_t count) {
  if (!path || (count && !bytes)) return kCannotWrite;
  return uint16_t(plat::WriteThroughPartFile(path, kCannotWrite, [&](const char* part) -> plat::STATUS {
    File file(part, "wb");
    if (!file) return kCannotWrite;
    const bool written = file.Write(bytes, count);
    return file.Close() && written ? 0 : kCannotWrite;
  }));
}

[[nodiscard]] plat::STATUS WriteGraphicToFile(KavelRTItem* item, const char* path, cdrecord_info* node) {
  const cdrecord_info* header = FindPictureHeader(node);
  if (!header || !header->next) return kStatusBadArgument;
  // The conversion writes its GIF through a part file of its own.
  if (header->record_type == kSigBitmapHeader) {
    if (!path) return kStatusBadArgument;
    return ConvertBitmapToFile(item, path, const_cast<cdrecord_info*>(header));
  }
  const cdrecord_info* segment = FindImageSegments(header);
  if (!segment) return kStatusBadArgument;
  if (!path) return kCannotWrite;
  return plat::WriteThroughPartFile(path, kCannotWrite, [&](const char* part) -> plat::STATUS {
    File file(part, "wb");
    if (!file) return kCannotWrite;
    bool written = true;
    for (const cdrecord_info* s = segment; written && s && s->record_type == kSigImageSegment; s = s->next)
      written = file.Write(s->data + image_segment::kHead, ImageSegmentDataSize(s));
    return file.Close() && written ? 0 : kCannotWrite;
  });
}

namespace {

// The new CD-record file at `new_path`, rebuilt from the filter's file
// around the image file's bytes.
[[nodiscard]] plat::STATUS WriteRewrittenFilterFile(const char* image_path, const char* filter_path,
                                                    const char* new_path, int32_t image_type) {
  File target(new_path, "w+b");
  File filter(filter_path, "r+b");
  File image(image_path, "rb");
  const long size = image ? FileSize(image.handle) : -1;
  if (size <= 0 || uint64_t(size) > UINT32_MAX) return kCannotWrite;
  if (!target || !filter) return kStatusBadArgument;
  uint8_t type_word[kTypeWordSize];
  uint8_t graphic_record[kGraphicLength];
  uint8_t bitmap[kBitmapHeaderLength];
  // A filter file too short for its type word, graphic and bitmap header is
  // refused: nothing of it is taken.
  if (!filter.Read(type_word, sizeof type_word) || !filter.Read(graphic_record, sizeof graphic_record) ||
      !filter.Read(bitmap, sizeof bitmap))
    return kStatusBadArgument;
  graphic_record[graphic::kVersion] = graphic::kVersion2;
  const std::vector<uint8_t> header = ImageHeaderRecord(image_type, ReadWord(bitmap + bitmap_header::kWidth),
                                                        ReadWord(bitmap + bitmap_header::kHeight), uint32_t(size));
  bool written = target.Write(type_word, sizeof type_word) && target.Write(graphic_record, sizeof graphic_record) &&
                 target.Write(header.data(), header.size());
  std::vector<uint8_t> piece(image_segment::kMaxData);
  while (written) {
    const size_t count = std::fread(piece.data(), 1, piece.size(), image.handle);
    if (count == 0) break;
    const std::vector<uint8_t> record = SegmentRecord(piece.data(), uint32_t(count));
    written = target.Write(record.data(), record.size());
  }
  return target.Close() && written ? 0 : kStatusBadArgument;
}

}  // namespace

// The new file is written beside its path and takes the name once whole: a
// failed rewrite leaves what stood there as it was.
[[nodiscard]] plat::STATUS RewriteFilterGraphicFile(const char* image_path, const char* filter_path, const char* new_path,
                                      int32_t image_type) {
  if (!new_path) return WriteRewrittenFilterFile(image_path, filter_path, nullptr, image_type);
  return plat::WriteThroughPartFile(new_path, kStatusBadArgument, [&](const char* part) {
    return WriteRewrittenFilterFile(image_path, filter_path, part, image_type);
  });
}
