// A font table laid out as an item keeps it (34-byte entries: face ID,
// family byte, 32-byte name), for the font specification parser.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "richtext/construct/font_spec.h"

namespace testsupport {

class FontFaceTable {
 public:
  FontFaceTable(std::initializer_list<std::pair<uint8_t, const char*>> faces);
  // Faces 5 "Arial", 6 "Times New Roman", 7 "Times".
  static FontFaceTable Sample();
  FontFaceList List() const;
  // The table as a "$Fonts" value stores it: the font-table record (0xFF8B),
  // its length and face count, then the entries.
  std::vector<uint8_t> Record() const;

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace testsupport
