// Fuzz entry point of parsing HTML and XML through the import's set-up.
// The first byte holds options: bit 0 XML input, bits 1 to 3 the encoding
// (modulo 6), bit 4 XHTML output, bit 5 enclose-text, bit 6 keeps empty
// paragraphs, bit 7 leaves bad comments as they are. The rest is the page.
// Every HTML tree must be what the import may rely on; a parse may end
// with 257 only at its bound on reopened inline elements.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "html/parser/parser.h"
#include "tests/support/html_trees.h"

namespace {

struct SavedOptions {
  int32_t enclose_text = g_parser_options.enclose_text;
  int32_t drop_empty_paras = g_parser_options.drop_empty_paras;
  int32_t fix_bad_comments = g_parser_options.fix_bad_comments;
  int32_t char_encoding = g_parser_options.char_encoding;
  int32_t output_xhtml = g_parser_options.output_xhtml;
  ~SavedOptions() {
    g_parser_options.enclose_text = enclose_text;
    g_parser_options.drop_empty_paras = drop_empty_paras;
    g_parser_options.fix_bad_comments = fix_bad_comments;
    g_parser_options.char_encoding = char_encoding;
    g_parser_options.output_xhtml = output_xhtml;
    g_parser_options.input_xml = 0;
  }
};

uint8_t g_flags = 0;

void SetFlagOptions() {
  g_parser_options.enclose_text = (g_flags >> 5) & 1;
  g_parser_options.drop_empty_paras = (g_flags >> 6) & 1 ? 0 : 1;
  g_parser_options.fix_bad_comments = (g_flags >> 7) & 1 ? 0 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const SavedOptions saved;
  g_flags = data[0];
  testsupport::HtmlParseSettings settings;
  settings.xml = data[0] & 1;
  settings.encoding = ((data[0] >> 1) & 7) % 6;
  settings.output_xhtml = (data[0] >> 4) & 1;
  settings.adjust = SetFlagOptions;
  const std::string_view page(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto parsed = testsupport::ParseHtmlText(page, settings);
  if (parsed->status == 257) {
    if (std::strcmp(HtmlLastFatalError(), kTooManyReopenedMessage) != 0) __builtin_trap();
    return 0;
  }
  if (!parsed->root || !VerifyTreeLinks(parsed->root)) __builtin_trap();
  if (!settings.xml && !testsupport::CheckImportTree(parsed->root).empty()) __builtin_trap();
  return 0;
}
