// The colour specification parsers and the colour-record readers on any
// input. The first byte picks the colour index and writer mode, the first
// line is a colour specification, the rest a colour record (signature 210)
// whose length byte is held to the bytes that are there.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "fuzz/support/fuzz_input.h"
#include "richtext/construct/colour_spec.h"
#include "richtext/construct/font_spec.h"
#include "session/client_preference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const uint8_t choice = input.Byte();
  const uint32_t preference = choice & 1;
  const fuzzsupport::ExactText spec(input.Line());

  uint16_t index = choice;
  uint32_t rgb = 0;
  uint16_t flags = 0;
  ParseColor(spec.get(), preference, &index, &rgb, (choice & 2) ? &flags : nullptr);
  ParseRGBValue(spec.get(), preference, (choice & 4) ? &flags : nullptr);

  std::vector<uint8_t> record = input.Rest();
  if (record.size() < 2) record.resize(2);
  record[1] = uint8_t(std::min<size_t>(record[1], record.size()));
  const fuzzsupport::ExactBytes exact(record.data(), record.size());
  char text[40];
  const uint16_t mode = (choice >> 3) & 3;
  ColorToHexString(uint16_t(choice >> 1), exact.get(), text, mode, preference);
  ColorIndexToName(uint16_t(choice) * 3, text, mode, preference);
  char font_text[160];
  const uint32_t font_id = MakeFontId(1, uint8_t(choice), uint8_t(choice >> 2), 10);
  FormatFontSpec(font_id, exact.get(), nullptr, font_text, kFontPropertyAll);
  return 0;
}
