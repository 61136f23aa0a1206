// The base64 of an image resource's graphic.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "copy/image_base64.h"
#include "session/session.h"

namespace {

constexpr uint32_t kSpareBytes = 512;
constexpr uint32_t kHeapThreshold = 64893;

}  // namespace

uint32_t GetImageResourceEncodedLength(RAZAviZiredod* session, plat::DBHANDLE db,
                                       const char* name, uint16_t line_mode, int line_breaks) {
  ImageResource resource(session, db, name);
  cdrecord_info* header = resource.ImageHeader();
  return header ? GetImageRecordEncodedLength(header, line_mode, line_breaks) : 0;
}

char* WriteImageResourceData(RAZAviZiredod* session, plat::DBHANDLE db, const char* name,
                             std::FILE* file, uint32_t* length_out, int* heap_flag,
                             const char* prefix, uint16_t line_mode, int line_breaks,
                             const base64_hand_over* hand_over) {
  if (length_out) *length_out = 0;
  if (heap_flag) *heap_flag = 0;
  ImageResource resource(session, db, name);
  cdrecord_info* header = resource.ImageHeader();
  if (!header) return nullptr;
  const uint32_t prefix_length = prefix ? uint32_t(std::strlen(prefix)) : 0;
  if (file) {
    if (prefix_length) std::fputs(prefix, file);
    const uint32_t written =
        EncodeImageBase64(session, nullptr, header, file, line_mode, line_breaks, hand_over);
    if (length_out) *length_out = written;
    return nullptr;
  }
  const uint32_t encoded = GetImageRecordEncodedLength(header, line_mode, line_breaks);
  if (encoded == 0) return nullptr;
  // Lines of 72 with a blank after each break, and escaped text, run longer
  // than the count of 76-column lines: the text gets room for what the
  // writer gives in this line mode.
  const uint64_t room = std::max<uint64_t>(uint64_t(encoded) + kSpareBytes,
                                           uint64_t(ImageBase64Room(header, line_mode, line_breaks)) + 1);
  // A text longer than a 32-bit size holds cannot be made.
  if (room + prefix_length > UINT32_MAX) return nullptr;
  const uint32_t total = uint32_t(room + prefix_length);
  const bool on_heap = heap_flag && total > kHeapThreshold;
  char* text = on_heap ? static_cast<char*>(std::calloc(1, total))
                       : static_cast<char*>(TARNO_ALLOC(session, total, 1));
  if (!text) return nullptr;
  if (heap_flag) *heap_flag = on_heap ? 1 : 0;
  if (prefix_length) std::memcpy(text, prefix, prefix_length);
  const uint32_t written = EncodeImageBase64(session, text + prefix_length, header, nullptr,
                                             line_mode, line_breaks, hand_over);
  if (length_out) *length_out = written;
  return text;
}
