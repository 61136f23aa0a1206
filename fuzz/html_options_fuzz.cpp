// Fuzz entry point of the parser's option files: the bytes are read as an
// option file by an initialised parser, which is shut down again after it;
// the options go back to their defaults.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "html/parser/parser.h"

namespace {

void RestoreDefaults() {
  parser_options& o = g_parser_options;
  for (char** text : {&o.alt_text, &o.error_file, &o.slide_style, &o.doctype_text}) {
    HtmlFree(*text);
    *text = nullptr;
  }
  o = parser_options{};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string copy(reinterpret_cast<const char*>(data), size);
  std::FILE* file = fmemopen(copy.data(), copy.size(), "r");
  if (!file) return 0;
  // An option file the parser gives up on abandons the operation (257): a
  // refusal, not a finding.
  (void)RunHtmlParserOperation([&] {
    InitHtmlParser();
    ReadOptionFile(file);
    ReconcileParserOptions();
    if (g_parser_options.tab_size < 1) __builtin_trap();
  });
  ShutdownHtmlParser();
  RestoreDefaults();
  return 0;
}
