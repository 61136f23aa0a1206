// Writing the connected item as the content of a file resource: a file
// header record naming the extension, then the content in file segment
// records, all in one value of at most one segment.
#include <cstdio>
#include <cstring>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "rtitem/connection.h"
#include "rtitem/file_resource.h"
#include "session/session.h"

namespace {

constexpr uint32_t kMaxFileContent = 64382;
constexpr uint32_t kFileSegmentContent = 10240;
constexpr uint32_t kFileHeaderSize = 24;
constexpr uint32_t kFileSegmentHeaderSize = 18;
constexpr uint32_t kTypeWordSize = 2;

uint32_t Even(uint32_t length) { return length + (length & 1); }

uint32_t SegmentCount(uint32_t size) { return (size + kFileSegmentContent - 1) / kFileSegmentContent; }

// The bytes of the whole value, type word included.
uint32_t ValueSize(uint32_t extension_length, uint32_t size) {
  uint32_t total = kTypeWordSize + kFileHeaderSize + Even(extension_length);
  for (uint32_t at = 0; at < size; at += kFileSegmentContent) {
    const uint32_t piece = size - at < kFileSegmentContent ? size - at : kFileSegmentContent;
    total += kFileSegmentHeaderSize + Even(piece);
  }
  return total;
}

// Writes the value into the zeroed block; returns its length.
uint32_t WriteFileValue(uint8_t* block, const char* extension, uint16_t extension_length,
                        const char* content, uint32_t size) {
  uint8_t* at = block;
  WriteWord(at, plat::TYPE_COMPOSITE);
  at += kTypeWordSize;
  WriteWord(at, kSigFileHeader);
  WriteDword(at + 2, kFileHeaderSize + Even(extension_length));
  WriteWord(at + 6, extension_length);
  WriteDword(at + 8, size);
  WriteDword(at + 12, SegmentCount(size));
  at += kFileHeaderSize;
  std::memcpy(at, extension, extension_length);
  at += Even(extension_length);
  for (uint32_t done = 0; done < size;) {
    const uint32_t piece = size - done < kFileSegmentContent ? size - done : kFileSegmentContent;
    WriteWord(at, kSigFileSegment);
    WriteDword(at + 2, kFileSegmentHeaderSize + piece);
    WriteWord(at + 6, uint16_t(piece));
    WriteWord(at + 8, uint16_t(Even(piece)));
    at += kFileSegmentHeaderSize;
    std::memcpy(at, content + done, piece);
    at += Even(piece);
    done += piece;
  }
  return uint32_t(at - block);
}

}  // namespace

bool FileResourceContentFits(size_t extension_length, uint64_t size) {
  return size <= kMaxFileContent && extension_length <= kSegmentSize &&
         ValueSize(uint32_t(extension_length), uint32_t(size)) <= kSegmentSize;
}

uint16_t KavelRTItem::CreateFileResourceRichTextItemFromBuffer(const char* extension,
                                                               const char* content, uint32_t size) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Handle || !FieldName) {
      Error = kStatusNotConnected;
      return Status = kStatusBadInput;
    }
    if (size > kMaxFileContent) return Status = kStatusOutOfMemory;
    if (!content && size) return Status = kStatusBadArgument;
    if (!extension) extension = "";
    const size_t extension_length = std::strlen(extension);
    // The extension shares the one block with the content: what does not fit
    // is refused before anything changes.
    if (!FileResourceContentFits(extension_length, size)) return Status = kStatusBadArgument;
    plat::DHANDLE handle = 0;
    plat::STATUS status = plat::MemAlloc(kSegmentSize, &handle);
    if (status) return Status = status;
    auto* block = static_cast<uint8_t*>(plat::MemLock(handle));
    if (!block) {
      plat::MemFree(handle);
      return Status = kStatusOutOfMemory;
    }
    const uint32_t length = WriteFileValue(block, extension, uint16_t(extension_length), content, size);
    // The new value replaces the old items in one step: a failed write leaves
    // the resource as it was.
    status = plat::ItemReplace(Handle, 0, FieldName, uint16_t(std::strlen(FieldName)), plat::TYPE_COMPOSITE,
                               block + kTypeWordSize, length - kTypeWordSize);
    // Records loaded before stand for the old content: Save or the next
    // edit would write them back over the new one.
    if (!status && Backend) ReleaseRecordList(Session, Backend->records);
    if (!status) status = plat::ItemSetNumber(Handle, "$FileSize", double(size));
    plat::MemUnlock(handle);
    plat::MemFree(handle);
    if (status) Status = status;
    return status;
  });
}

uint16_t KavelRTItem::CreateFileResourceRichTextItem(const char* extension, const char* file_path) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Handle || !FieldName || !Session) {
      Error = kStatusNotConnected;
      return Status = kStatusBadInput;
    }
    std::FILE* file = file_path ? std::fopen(file_path, "rb") : nullptr;
    if (!file) return Status = kStatusNoNote;
    // One byte more than the largest content tells a file that is too large.
    char* area = Session->ReturnArea;
    std::memset(area, 0, kMaxFileContent + 1);
    const size_t size = std::fread(area, 1, kMaxFileContent + 1, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return Status = kStatusNoNote;
    if (size > kMaxFileContent) return Status = kStatusOutOfMemory;
    return CreateFileResourceRichTextItemFromBuffer(extension, area, uint32_t(size));
  });
}
