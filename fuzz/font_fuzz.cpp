// The font specification parser on any text: the first byte picks whether a
// match text and a font table are given, the first line is the
// specification, the rest the match text.
#include <cstdint>

#include "fuzz/support/fuzz_input.h"
#include "richtext/construct/font_spec.h"
#include "tests/support/font_faces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const testsupport::FontFaceTable table = testsupport::FontFaceTable::Sample();
  fuzzsupport::InputReader input(data, size);
  const uint8_t choice = input.Byte();
  const fuzzsupport::ExactText spec(input.Line());
  const fuzzsupport::ExactText match(input.RestAsText());
  const FontFaceList faces = table.List();
  FontSpec specs[2];
  FontSpecGiven given[2];
  ParseFontSpec(spec.get(), (choice & 1) ? match.get() : nullptr, (choice & 2) ? &faces : nullptr, specs, given);
  return 0;
}
