// Writing attachments and named caches into files.
#include <algorithm>
#include <cstring>
#include <string>

#include "copy/attachment_base64.h"
#include "copy/attachments.h"
#include "copy/copy_services.h"
#include "RAZAviZiredod.h"
#include "session/session.h"

namespace {

constexpr size_t kLineRunMax = 4096;

plat::BLOCKID AttachmentItem(plat::NOTEHANDLE note, const char* name, plat::STATUS* status) {
  plat::BLOCKID item{};
  const size_t length = std::strlen(name);
  *status = ScanAttachments(note, [&](const AttachmentEntry& entry) {
    if (!AttachmentNameMatches(entry.name, name, length)) return false;
    item = entry.item;
    return true;
  });
  return item;
}

// The bytes of a segment as a text (a file name).
std::string SegmentText(const cachedstuff_info* segment) {
  if (!segment->buffer) return {};
  const uint32_t used = std::min<uint32_t>(uint32_t{segment->used}, uint32_t{segment->capacity});
  return std::string(segment->buffer, strnlen(segment->buffer, used));
}

// Writes the bytes without their carriage returns; false on a short write.
bool WriteWithoutCR(std::FILE* file, const char* bytes, size_t length) {
  bool ok = true;
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    if (i < length && bytes[i] != '\r') continue;
    if (i > start && std::fwrite(bytes + start, 1, i - start, file) != i - start) ok = false;
    start = i + 1;
  }
  return ok;
}

// Whether everything written to the file so far reached it: buffered bytes
// are flushed first, so a write that fails there is seen too.
bool WritesReached(std::FILE* file) { return std::fflush(file) == 0 && !std::ferror(file); }

}  // namespace

void SplitLineRuns(const char* data, size_t length, const LineRunSink& sink) {
  size_t start = 0;
  for (size_t i = 0; i < length;) {
    if (data[i] == '\r' && i + 1 < length && data[i + 1] == '\n') {
      sink(data + start, i - start, true);
      i += 2;
      start = i;
      continue;
    }
    ++i;
    if (i - start == kLineRunMax) {
      sink(data + start, kLineRunMax, false);
      start = i;
    }
  }
  if (start < length) sink(data + start, length - start, false);
}

[[nodiscard]] plat::STATUS AttachmentLineWriter(void* file, const void* data, uint32_t length) {
  auto* out = static_cast<std::FILE*>(file);
  if (!out || !data) return 0;
  // Every byte goes out as it is, NUL bytes included.
  SplitLineRuns(static_cast<const char*>(data), length, [out](const char* bytes, size_t n, bool line_feed) {
    if (n) std::fwrite(bytes, 1, n, out);
    if (line_feed) std::fputc('\n', out);
  });
  return 0;
}

[[nodiscard]] plat::STATUS WriteAttachmentToFile(plat::NOTEHANDLE note, const char* name, const char*, std::FILE* file) {
  if (!file) return 0;
  if (!name) return kStatusBadArgument;
  plat::STATUS status = 0;
  plat::BLOCKID item = AttachmentItem(note, name, &status);
  if (status != 0) return kStatusBadArgument;
  // The line writer lets the extraction go on past a failed write; the
  // content that did not reach the file is a short write all the same.
  status = LowStatus(plat::AttachmentExtract(note, item, AttachmentLineWriter, file));
  return status ? status : WritesReached(file) ? 0 : kStatusBadInput;
}

[[nodiscard]] plat::STATUS WriteCacheToFile(RAZAviZiredod* session, plat::NOTEHANDLE note, std::FILE* file, const char* cache_name) {
  if (!session || !file || !cache_name) return 0;
  // The first failure is the answer: content left out of the file stays a
  // failure whatever a later segment answers.
  plat::STATUS result = 0;
  const auto keep = [&result](plat::STATUS status) {
    if (!result) result = status;
  };
  for (cachedstuff_info* segment = session->GetNextCache(cache_name, nullptr); segment;
       segment = session->GetNextCache(cache_name, segment)) {
    if (segment->replace_code == kCacheAttachmentContent) {
      keep(WriteAttachmentToFile(note, SegmentText(segment).c_str(), nullptr, file));
    } else if (segment->replace_code == kCacheAttachmentBase64) {
      uint32_t written = 0;
      keep(EncodeAttachmentBase64(session, note, nullptr, SegmentText(segment).c_str(), file, kBase64LF, &written));
    } else if (segment->buffer && segment->used) {
      // The segment is written without its carriage returns; the cache keeps them.
      const uint32_t used = std::min<uint32_t>(uint32_t{segment->used}, uint32_t{segment->capacity});
      if (!WriteWithoutCR(file, segment->buffer, used)) keep(kStatusBadInput);
    }
  }
  if (!WritesReached(file)) keep(kStatusBadInput);
  return LowStatus(result);
}
