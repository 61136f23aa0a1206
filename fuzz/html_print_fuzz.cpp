// Fuzz entry point of the clean-up passes and the printers: a page is
// parsed, run through an import kind's passes under the options of the
// first byte and printed as XML and as HTML into a small memory stream
// that spills into a part file. First byte: bits 0 and 1 the import kind
// (modulo 3; 3 is kind 0 printed in ISO-2022, the stream keeping track of
// the escapes), bit 2 clean, bit 3 word-2000, bit 4 drop-font-tags, bit 5
// logical-emphasis, bit 6 XHTML output, bit 7 indent. Second byte: the
// stream's buffer size less one. The rest is the page. The tree must hold
// together after every pass, and the stream must not write past its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "html/parser/parser.h"
#include "platform/environment.h"
#include "tests/support/html_trees.h"

namespace {

uint8_t g_print_flags = 0;

void SetPassOptions() {
  g_parser_options.clean = (g_print_flags >> 2) & 1;
  g_parser_options.word_2000 = (g_print_flags >> 3) & 1;
  g_parser_options.drop_font_tags = (g_print_flags >> 4) & 1;
  g_parser_options.logical_emphasis = (g_print_flags >> 5) & 1;
  g_parser_options.indent = (g_print_flags >> 7) & 1;
}

void CheckBetweenPasses(const html_node* document) {
  if (!VerifyTreeLinks(document)) __builtin_trap();
}

// The options this entry point sets, put back when it ends.
struct SavedPrintOptions {
  parser_options saved = g_parser_options;
  ~SavedPrintOptions() {
    g_parser_options.clean = saved.clean;
    g_parser_options.word_2000 = saved.word_2000;
    g_parser_options.drop_font_tags = saved.drop_font_tags;
    g_parser_options.logical_emphasis = saved.logical_emphasis;
    g_parser_options.indent = saved.indent;
    g_parser_options.output_xhtml = saved.output_xhtml;
    g_parser_options.char_encoding = saved.char_encoding;
    SetCleanupPassObserver(nullptr);
  }
};

constexpr char kGuard = '\x5A';

void PrintInto(bool xml, const testsupport::ParsedHtml& parsed, uint32_t capacity, int32_t encoding) {
  // Guard bytes on both sides of the buffer show a write past it.
  std::vector<char> block(capacity + 16, kGuard);
  html_output out{};
  InitMemoryOutputStream(&out, block.data() + 8, capacity);
  out.encoding = encoding;
  g_parser_options.char_encoding = encoding;  // the printer's choice of references follows the stream's
  // A print the parser abandons (257) is a refusal; the guard bytes are
  // checked either way.
  (void)RunHtmlParserOperation([&] {
    if (xml) PrintNodeAsXml(&out, 0, 0, parsed.lexer, parsed.root);
    else PrintNodeAsHtml(&out, 0, 0, parsed.lexer, parsed.root);
    EndOutputLineIfAny(&out, 0);
  });
  for (int i = 0; i < 8; ++i)
    if (block[size_t(i)] != kGuard || block[8 + capacity + size_t(i)] != kGuard) __builtin_trap();
  if (out.used > capacity) __builtin_trap();
  if (out.file) {
    std::fclose(out.file);
    std::remove(out.part_path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const SavedPrintOptions saved;
  g_print_flags = data[0];
  testsupport::HtmlParseSettings settings;
  settings.passes = (data[0] & 3) % 3;
  settings.output_xhtml = (data[0] >> 6) & 1;
  settings.adjust = SetPassOptions;
  const uint32_t capacity = uint32_t(data[1]) + 1;
  SetCleanupPassObserver(CheckBetweenPasses);
  const std::string_view page(reinterpret_cast<const char*>(data + 2), size - 2);
  const auto parsed = testsupport::ParseHtmlText(page, settings);
  SetCleanupPassObserver(nullptr);
  if (parsed->status == 257) return 0;  // abandoned at a bound: nothing to print
  if (!parsed->root || !VerifyTreeLinks(parsed->root)) __builtin_trap();
  const int32_t encoding = (data[0] & 3) == 3 ? kEncodingIso2022 : kEncodingUtf8;
  PrintInto(true, *parsed, capacity, encoding);
  PrintInto(false, *parsed, capacity, encoding);
  return 0;
}
