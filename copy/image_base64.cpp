// The base64 of a picture's image data, read from the image segments after
// its image header: into a text buffer or a file (handing long texts over as
// it goes), or into a named cache of the session.
#include <cstring>
#include <memory>

#include "RAZAviZiredod.h"
#include "copy/image_base64.h"
#include "copy/image_segments.h"
#include "format/record_signatures.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint32_t kStagingAppendAt = 32672;
// Filled below the append mark plus one line with its terminator.
constexpr uint32_t kStagingSize = kStagingAppendAt + kBase64LineArea;

// The first image segment after the header (an image extension record in
// between is passed over), or null when the chain is not a picture's.
cdrecord_info* FirstSegment(cdrecord_info* header) {
  if (!header || header->record_type != kSigImageHeader) return nullptr;
  cdrecord_info* next = header->next;
  if (next && next->record_type == kSigImageExtension) next = next->next;
  return next && next->record_type == kSigImageSegment ? next : nullptr;
}

// The image data the header declares: its writers size their texts by it,
// so bytes the segments hold beyond it are not encoded. 0 when the header
// gives no size, or one whose text cannot be sized in the layout.
uint32_t DeclaredDataSize(cdrecord_info* header, uint16_t line_mode, int line_breaks) {
  uint32_t size = 0;
  if (!ImageDataSize(header, &size) || GetImageRecordEncodedLength(header, line_mode, line_breaks) == 0) return 0;
  return size;
}

// Reads at most `limit` bytes of image data line by line and hands each
// finished line (line end, blank and escapes included) to `emit`.
// `blank_lead` puts the blank of line mode 2 before every line after the
// first.
template <class Emit>
void EncodeImageLines(cdrecord_info* segment, uint32_t limit, const Base64LineLayout& layout, bool blank_lead,
                      Emit emit) {
  const uint32_t line_bytes = layout.width == 72 ? 54 : 57;
  cdrecord_info* node = segment;
  uint32_t position = 0;
  uint8_t gathered[64];
  char line[kBase64LineArea];
  bool first = true;
  auto finish = [&](char* start, char* end, bool last) {
    std::strcpy(end, layout.line_end);
    if (layout.json_escaped) EscapeJSONStringShort(start);
    emit(line, static_cast<uint32_t>(std::strlen(line)), last);
  };
  for (uint32_t left = limit;;) {
    const uint8_t* bytes = nullptr;
    uint32_t n = ReadImageSegmentBytes(line_bytes, &node, &position, &bytes, gathered);
    if (n > left) n = left;
    left -= n;
    const uint32_t whole = n / line_bytes * line_bytes;
    for (uint32_t done = 0; done < whole; done += line_bytes) {
      char* start = line;
      if (blank_lead && !first) *start++ = ' ';
      first = false;
      finish(line, EncodeBase64Groups(bytes + done, line_bytes / 3, start), false);
    }
    const uint32_t rest = n - whole;
    if (n == 0) return;
    if (rest == 0) continue;
    char* start = line;
    if (blank_lead && !first) *start++ = ' ';
    char* end = EncodeBase64Groups(bytes + whole, rest / 3, start);
    end = EncodeBase64Tail(bytes + whole + rest / 3 * 3, rest % 3, end);
    finish(line, end, true);
    return;
  }
}

}  // namespace

uint32_t EncodeImageBase64(RAZAviZiredod* /*session*/, char* destination, cdrecord_info* image_header,
                           std::FILE* file, uint16_t line_mode, int line_breaks,
                           const base64_hand_over* hand_over) {
  if (destination) destination[0] = '\0';
  cdrecord_info* segment = FirstSegment(image_header);
  if (!segment || (!destination && !file)) return 0;
  const Base64LineLayout layout = Base64LayoutOf(line_mode, line_breaks);
  uint32_t count = 0;
  uint32_t filed = 0;
  EncodeImageLines(segment, DeclaredDataSize(image_header, line_mode, line_breaks), layout, layout.blank_follows,
                   [&](const char* line, uint32_t length, bool last) {
                     if (file) {
                       filed += uint32_t(std::fwrite(line, 1, length, file));
                       if (last) std::fflush(file);
                       return;
                     }
                     std::memcpy(destination + count, line, length + 1);
                     count += length;
                     if (hand_over && hand_over->take && count > hand_over->limit) {
                       hand_over->take(hand_over->owner, destination, count);
                       count = 0;
                       destination[0] = '\0';
                     }
                   });
  return file ? filed : count;
}

uint32_t ImageBase64Room(cdrecord_info* image_header, uint16_t line_mode, int line_breaks) {
  if (!FirstSegment(image_header)) return 0;
  const uint64_t size = DeclaredDataSize(image_header, line_mode, line_breaks);
  if (size == 0) return 0;
  const Base64LineLayout layout = Base64LayoutOf(line_mode, line_breaks);
  const uint64_t characters = (size + 2) / 3 * 4;
  const uint64_t lines = layout.width ? (characters + layout.width - 1) / layout.width : 1;
  uint64_t per_line = std::strlen(layout.line_end);
  uint64_t text = characters;
  if (layout.json_escaped) text *= 2, per_line *= 2;  // every "/" and line end character escaped
  if (layout.blank_follows) ++per_line;
  const uint64_t room = text + lines * per_line;
  return room > UINT32_MAX ? 0 : uint32_t(room);
}

uint32_t EncodeImageBase64ToCache(RAZAviZiredod* session, const char* cache_name,
                                  cdrecord_info* image_header, uint16_t line_mode,
                                  int line_breaks) {
  cdrecord_info* segment = FirstSegment(image_header);
  if (!session || !segment) return 0;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kStagingSize);
  char* staging = buffer.get();
  staging[0] = '\0';
  uint32_t staged = 0;
  uint32_t total = 0;
  const Base64LineLayout layout = Base64LayoutOf(line_mode, line_breaks);
  EncodeImageLines(segment, DeclaredDataSize(image_header, line_mode, line_breaks), layout, false,
                   [&](const char* line, uint32_t length, bool last) {
                     std::memcpy(staging + staged, line, length + 1);
                     staged += length;
                     if (!last && staged >= kStagingAppendAt) {
                       total += session->CopyToCachedStuff(staged, cache_name, staging, 0);
                       staged = 0;
                     }
                   });
  if (staged > 0) total += session->CopyToCachedStuff(staged, cache_name, staging, 0);
  return total;
}
