// Writing the file segments that a note keeps in its "$FileData" items.
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "richtext/records/records.h"
#include "format/statuses.h"
#include "richtext/records/file_data.h"

namespace {

constexpr uint32_t kSegmentSizeOffset = 6;
constexpr uint32_t kSegmentDataOffset = 18;
constexpr char kFileDataItem[] = "$FileData";

// Writes the data of every file segment record of one composite value.
// A header that cannot be read, a record that runs past the value or a
// segment that declares more data than it holds is damage (1027): the file
// would miss bytes. 257 when the file took less than it was given.
[[nodiscard]] plat::STATUS WriteFileSegments(const uint8_t* records, uint32_t length, std::FILE* file) {
  uint32_t at = 0;
  while (length - at >= 2) {
    uint32_t record_length = 0;
    uint16_t signature = 0;
    if (ReadRecordHeader(records + at, length - at, &record_length, &signature)) return kStatusBadStructure;
    if (record_length > length - at || record_length < 2) return kStatusBadStructure;
    if (signature == kSigFileSegment) {
      if (record_length < kSegmentDataOffset) return kStatusBadStructure;
      const uint32_t count = ReadWord(records + at + kSegmentSizeOffset);
      if (count > record_length - kSegmentDataOffset) return kStatusBadStructure;
      if (std::fwrite(records + at + kSegmentDataOffset, 1, count, file) != count) return kStatusBadInput;
    }
    at += record_length + (record_length & 1);
    if (at > length) return 0;
  }
  return 0;
}

[[nodiscard]] plat::STATUS WriteFileDataItems(plat::NOTEHANDLE note, std::FILE* file) {
  const uint16_t name_length = sizeof kFileDataItem - 1;
  plat::ItemRef item{};
  plat::STATUS status = plat::ItemFind(note, kFileDataItem, name_length, &item);
  while (status == 0) {
    if (item.type != plat::TYPE_COMPOSITE) return kStatusBadInput;
    const auto* value = static_cast<const uint8_t*>(plat::LockBlock(item.value));
    const plat::STATUS written =
        !value || item.length < 2 ? plat::STATUS(0) : WriteFileSegments(value + 2, item.length - 2, file);
    plat::UnlockBlock(item.value);
    if (written) return written;
    status = plat::ItemFindNext(note, item.item, kFileDataItem, name_length, &item);
  }
  return status == plat::ERR_ITEM_NOT_FOUND ? 0 : status;
}

}  // namespace

// The file is written beside the path and takes its name once it is whole:
// a failure leaves no partial file, and a file that stood there as it was.
[[nodiscard]] plat::STATUS ExportFileDataToFile(plat::NOTEHANDLE note, const char* path) {
  if (!path || !*path) return kStatusBadInput;
  return plat::WriteThroughPartFile(path, kStatusBadInput, [note](const char* part) -> plat::STATUS {
    std::FILE* file = std::fopen(part, "wb");
    if (!file) return kStatusBadInput;
    const plat::STATUS status = WriteFileDataItems(note, file);
    const bool closed = std::fclose(file) == 0;
    return status ? status : closed ? 0 : kStatusBadInput;
  });
}
