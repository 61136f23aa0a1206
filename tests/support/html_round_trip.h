// A page parsed, cleaned up as a memory text import does and printed as
// XHTML; the printed text parsed and printed again, twice: a stored body
// that is saved again is the same text. Header only, so
// that the fuzz entry points can use it.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "tests/support/html_trees.h"

namespace testsupport {

inline void RoundTripOptions() { g_parser_options.numeric_entities = 1; }

inline HtmlParseSettings RoundTripSettings() {
  HtmlParseSettings settings;
  settings.output_xhtml = true;
  settings.passes = 0;  // a memory text import
  settings.adjust = RoundTripOptions;
  return settings;
}

// The whole tree printed by the XML printer as UTF-8.
inline std::string PrintXml(const ParsedHtml& parsed) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);
  if (!file) return {};
  html_output out{};
  g_parser_options.char_encoding = kEncodingUtf8;
  InitFileOutputStream(&out, file, kEncodingUtf8);
  // A print the parser abandons leaves the file short; the round trip's
  // comparison shows it.
  (void)RunHtmlParserOperation([&] {
    PrintNodeAsXml(&out, 0, 0, parsed.lexer, parsed.root);
    EndOutputLineIfAny(&out, 0);
  });
  std::fclose(file);
  std::string text(buffer ? buffer : "", size);
  std::free(buffer);
  return text;
}

// Every text of the tree in document order, as it stands.
inline std::string TreeText(const ParsedHtml& parsed) {
  std::string text;
  WalkTree(
      parsed.root, [&](const html_node* node) { if (node->type == TextNode) text += parsed.Text(node); },
      [](const html_node*) {});
  return text;
}

struct RoundTripResult {
  bool skipped = false;  // the input was abandoned or nests tables too deep: nothing printed
  bool text_kept = true;
  bool stable = true;
  std::string first_text, second_text;
  std::string first_print, second_print, third_print;
};

// The page from any source, read in `encoding`; the prints are UTF-8.
inline RoundTripResult RoundTrip(const HtmlSource& source, int32_t encoding = kEncodingUtf8) {
  RoundTripResult result;
  const HtmlParseSettings settings = RoundTripSettings();
  HtmlParseSettings first_settings = settings;
  first_settings.encoding = encoding;
  const auto parsed = ParseHtml(source, first_settings);
  if (parsed->status != 0) {
    result.skipped = true;
    return result;
  }
  result.first_print = PrintXml(*parsed);
  const auto again = ParseHtmlText(result.first_print, settings);
  if (again->status != 0) {
    result.stable = false;
    return result;
  }
  result.first_text = TreeText(*parsed);
  result.second_text = TreeText(*again);
  result.text_kept = result.first_text == result.second_text;
  result.second_print = PrintXml(*again);
  const auto third = ParseHtmlText(result.second_print, settings);
  result.third_print = third->status == 0 ? PrintXml(*third) : std::string();
  result.stable = result.first_print == result.second_print && result.second_print == result.third_print;
  return result;
}

inline RoundTripResult RoundTrip(std::string_view input) {
  HtmlSource source;
  source.text = input;
  return RoundTrip(source);
}

}  // namespace testsupport
