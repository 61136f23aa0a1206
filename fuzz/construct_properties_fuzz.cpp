// The property-string readers of rich text construction on any input: the
// first byte picks the reader and its switches, the rest is the property
// text. Records are held in blocks of exactly their capacity, then written
// back as property text.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"

namespace {

// Built on the first call and kept for the life of the process, so all inputs share one session
// and whatever state a parser leaves in it.
RAZAviZiredod& Session() {
  static RAZAviZiredod session;
  return session;
}

// Zeroes the whole block, then stores signature and length low byte first: 0xFF7A with length 26
// gives 7A FF 1A 00. The four header writes are unchecked, so capacity must be at least 4;
// capacity above length leaves room for a parser to append.
std::vector<uint8_t> Blank(uint16_t signature, uint16_t length, uint32_t capacity) {
  std::vector<uint8_t> record(capacity, 0);
  record[0] = uint8_t(signature);
  record[1] = uint8_t(signature >> 8);
  record[2] = uint8_t(length);
  record[3] = uint8_t(length >> 8);
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const uint8_t choice = input.Byte();
  const fuzzsupport::ExactText text(input.RestAsText());
  const int fresh = (choice >> 4) & 1;
  char out[1024] = "";
  PropertyText output{out, sizeof out};
  uint32_t flags[kPropertyFlagCount] = {};
  // fuzzed property text is mostly refused; the formatters below must cope with whatever was kept
  switch (choice & 7) {
    case 0: {
      std::vector<uint8_t> border = Blank(0xFFFC, 58, 58);
      (void)ParseBorderProperties(&Session(), 0xFFFC, border.data(), text.get(), fresh);
      break;
    }
    case 1: {
      std::vector<uint8_t> rule = Blank(0xFFC9, 16, 16);
      (void)ParseGraphicProperties(&Session(), 0xFFC9, rule.data(), text.get(), fresh);
      break;
    }
    case 2: {
      // The header says 26 bytes, while the formatter below is given the full capacity, text room
      // included.
      std::vector<uint8_t> record = Blank(0xFF7A, 26, 26 + html_attributes::kTextsMax);
      ParseHTMLAttributeProperties(&Session(), record.data(), "Table", text.get());
      FormatHTMLAttributeProperties(record.data(), uint32_t(record.size()), output, "Table", 29, 19, 29, flags, 0);
      break;
    }
    case 3: {
      // Zeroed first, so the formatter reads defined values even when the text is refused.
      CSSLength length{};
      ParseCSSLength(&length, text.get(), fresh);
      FormatCSSLength(&length, out, sizeof out);
      break;
    }
    case 4: {
      std::vector<uint8_t> begin = Blank(163, 14, 14);
      // Signature 163 fits one byte, so Blank left byte 1 zero; this record carries its length
      // there.
      begin[1] = 14;
      (void)ParseTableProperties(&Session(), nullptr, 163, begin.data(), 14, text.get(), fresh);
      FormatBasicTableProperties(begin.data(), 14, output, 29, flags, 0);
      break;
    }
    case 5: {
      std::vector<uint8_t> tabs = Blank(0xFF5C, 62, 62);
      tabs[40] = 14;
      (void)ParseTableProperties(&Session(), nullptr, 0xFF5C, tabs.data(), 62, text.get(), fresh);
      FormatTabProperties(tabs.data(), 62, nullptr, output, 29, flags, 0);
      break;
    }
    // Takes both 6 and 7.
    default: {
      std::vector<uint8_t> extension = Blank(0xFFFB, 44, 44 + 64);
      (void)ParseTableProperties(&Session(), nullptr, 0xFFFB, extension.data(), uint32_t(extension.size()), text.get(),
                           fresh);
      // Read back from the header after parsing, so the formatter gets the length the parser left,
      // not the 108-byte capacity.
      const uint16_t length = uint16_t(extension[2] | extension[3] << 8);
      FormatTableProperties(extension.data(), length, output, 29, flags, choice >> 7);
      break;
    }
  }
  BorderWidthToPixels(text.get(), 0);
  return 0;
}
