// Fuzz entry point of the parser's input streams. The first byte picks the
// source (memory, measured memory, records, file) and the encoding, the
// second the tab size and when characters are pushed back; the rest is the
// source's bytes. For the record source the bytes are cut into records:
// a kind byte (text, right-to-left text, paragraph, file segment, other,
// text with a side text), a length byte, then that many bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "html/parser/parser.h"
#include "richtext/records/records.h"

namespace {

constexpr uint16_t kRecordKinds[] = {0xFF85, 0xFFE4, 129, 96, 131, 0xFF85};

struct RecordSource {
  std::vector<cdrecord_info*> nodes;
  std::vector<text_side_block> sides;

  RecordSource(const uint8_t* data, size_t size) {
    sides.reserve(size / 2 + 1);
    for (size_t at = 0; at + 2 <= size;) {
      const uint8_t kind = data[at] % 6;
      const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
      const uint8_t* bytes = data + at + 2;
      cdrecord_info* node = NewLoadedRecordNode(nullptr, bytes, kRecordKinds[kind], uint32_t(length),
                                                uint32_t(length ? length : 1), kind == 5);
      if (kind == 5) {
        sides.push_back({reinterpret_cast<char*>(node->data), uint16_t(length), {}});
        SetSideBlock(node, &sides.back());
      }
      if (!nodes.empty()) {
        nodes.back()->next = node;
        node->prev = nodes.back();
      }
      nodes.push_back(node);
      at += 2 + length;
    }
  }
  ~RecordSource() {
    for (cdrecord_info* node : nodes) {
      SetSideBlock(node, nullptr);
      DeleteRecordNode(node);
    }
  }
};

void ReadToTheEnd(html_input* input, uint8_t pushes, size_t limit) {
  html_lexer lexer{};
  lexer.versions = kLexerInitialVersions;
  input->lexer = &lexer;
  for (size_t i = 0; i < limit; ++i) {
    const int32_t c = ReadInputChar(input);
    if (c == kEndOfInput) break;
    if (pushes & (1u << (i % 8))) {
      UngetInputChar(c, input);
      if (ReadInputChar(input) != c) __builtin_trap();
    }
  }
  HtmlFree(input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t saved_encoding = g_parser_options.char_encoding;
  const int32_t saved_tab_size = g_parser_options.tab_size;
  g_parser_options.char_encoding = (data[0] / 4) % 6;
  g_parser_options.tab_size = 1 + data[1] % 8;
  const uint8_t pushes = data[1];
  const uint8_t* bytes = data + 2;
  const size_t length = size - 2;
  const size_t limit = length * 8 + 64;  // a tab gives at most 8 characters per byte

  // A length of 0 means a terminated text: an empty source goes the measured way.
  switch (length == 0 ? 1 : data[0] % 4) {
    case 0:
      ReadToTheEnd(CreateMemoryInputStream(reinterpret_cast<const char*>(bytes), uint32_t(length)), pushes, limit);
      break;
    case 1: {
      const std::string terminated(reinterpret_cast<const char*>(bytes), length);
      ReadToTheEnd(CreateMemoryInputStream(terminated.c_str(), 0), pushes, limit);
      break;
    }
    case 2: {
      RecordSource records(bytes, length);
      cdrecord_info start{};
      start.next = records.nodes.empty() ? nullptr : records.nodes.front();
      html_record_cursor cursor{&start, nullptr};
      ReadToTheEnd(CreateRichTextInputStream(&cursor), pushes, limit + records.nodes.size());
      break;
    }
    default: {
      std::string copy(reinterpret_cast<const char*>(bytes), length);
      if (std::FILE* file = copy.empty() ? nullptr : fmemopen(copy.data(), copy.size(), "r")) {
        ReadToTheEnd(CreateFileInputStream(file), pushes, limit);
        std::fclose(file);
      }
      break;
    }
  }
  g_parser_options.char_encoding = saved_encoding;
  g_parser_options.tab_size = saved_tab_size;
  return 0;
}
