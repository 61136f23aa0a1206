// Builders of image map areas, layers, pictures and popups on any
// arguments: whatever status they answer, every record they write holds its
// own length, and every record they assemble (all but text runs and the
// popup's hotspot, which carry their texts whole) stays within the
// 4,096-byte work area. Shared by the seeded test of the normal run and the
// fuzz entry point.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_database.h"

namespace testsupport {

enum class ElementKind : uint8_t {
  kMapArea,     // texts: shape, coordinates, URL, id, target, options; numbers: first/last/anchor bits,
                //   existing map (0: none, else its map record's length and counters), code kind, code length
  kLayer,       // texts: options, position; numbers: z-index, code length
  kPicture,     // texts: name, options, alternate, alignment, hspace, vspace, border; numbers: width, height,
                //   background, class
  kStored,      // texts: name, options; numbers: kind
  kPopup,       // texts: visible text, popup text, options; numbers: open, no text
  kCount,
};
const char* ElementKindName(ElementKind kind);

struct ElementInput {
  ElementKind kind = ElementKind::kMapArea;
  std::vector<std::string> texts;
  std::vector<uint32_t> numbers;
};

struct ElementOutcome {
  std::string violation;  // "" when the property holds
  uint16_t status = 0;
  size_t records = 0;
};

// Runs the builder on a new document of `db` (deleted again) whose body
// holds a paragraph and a graphic, and an image map when asked.
ElementOutcome CheckElementRun(TestDatabase& db, const ElementInput& input);

}  // namespace testsupport
