/*
 * Builds a font table as raw entries, then hands it out either as a pointer and count or as a
 * complete record.
 */
#include "tests/support/font_faces.h"

#include <cstring>

namespace testsupport {

FontFaceTable::FontFaceTable(std::initializer_list<std::pair<uint8_t, const char*>> faces)
    : bytes_(faces.size() * kFontFaceEntrySize, 0) {
  size_t i = 0;
  for (const auto& [id, name] : faces) {
    bytes_[i * kFontFaceEntrySize] = id;
    // Copies at most 31 characters, so the 32nd name byte keeps its zero from the constructor's
    // fill.
    std::strncpy(reinterpret_cast<char*>(&bytes_[i * kFontFaceEntrySize + 2]), name, 31);
    ++i;
  }
}

FontFaceTable FontFaceTable::Sample() {
  return FontFaceTable{{5, "Arial"}, {6, "Times New Roman"}, {7, "Times"}};
}

FontFaceList FontFaceTable::List() const {
  return {bytes_.data(), static_cast<uint16_t>(bytes_.size() / kFontFaceEntrySize)};
}

std::vector<uint8_t> FontFaceTable::Record() const {
  // The length includes the 6 header bytes: three faces give 6 + 3 * 34 = 108, stored low byte
  // first as 0x6C, 0x00.
  const auto length = uint16_t(6 + bytes_.size());
  const auto count = uint16_t(bytes_.size() / kFontFaceEntrySize);
  const uint8_t header[6] = {0x8B, 0xFF, uint8_t(length), uint8_t(length >> 8), uint8_t(count), uint8_t(count >> 8)};
  std::vector<uint8_t> record(sizeof header + bytes_.size());
  std::memcpy(record.data(), header, sizeof header);
  if (!bytes_.empty()) std::memcpy(record.data() + sizeof header, bytes_.data(), bytes_.size());
  return record;
}

}  // namespace testsupport
