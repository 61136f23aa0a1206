// The rich-text stream over the composite values of the real notes: in raw
// encoding it yields each value's text as stored.
#include <string>
#include <vector>

#include "richtext/records/records.h"
#include "tests/html/parser/parser_fixture.h"
#include "tests/support/fixtures.h"

namespace parser_test {
namespace {

using InputFixtureTest = ParserTest;

struct Span {
  uint16_t signature;
  bool is_text;  // a text record of the stream (an empty text record is none)
  std::string text;
};

// What the stream must deliver in raw encoding: the texts in record order,
// a blank for every paragraph record after the one the stream starts on,
// NULs dropped, tabs filled to the next tab stop (4), other bytes (0xFF,
// the no-break space, among them) as they are: raw text of no named
// character set is the Notes character set.
std::vector<int32_t> ExpectedCharacters(const std::vector<Span>& spans) {
  std::string bytes;
  bool started = false;
  for (const Span& span : spans) {
    if (span.signature == kSigParagraph) {
      if (started) bytes += ' ';
      started = true;
    } else if (span.is_text) {
      started = true;
      bytes += span.text;
    }
  }
  std::vector<int32_t> out;
  int32_t column = 1;
  for (unsigned char c : bytes) {
    if (c == 0) continue;
    if (c == '\t') {
      do {
        out.push_back(' ');
        ++column;
      } while ((column - 1) % 4 != 0);
      continue;
    }
    if (c == '\n') {
      out.push_back('\n');
      column = 1;
      continue;
    }
    out.push_back(c);
    if (c != 27) ++column;
  }
  return out;
}

TEST_F(InputFixtureTest, EveryCompositeValueYieldsItsText) {
  TARNO_REQUIRE_FIXTURES();
  const auto composites = testsupport::FixtureComposites(testsupport::FixtureNotes());
  ASSERT_FALSE(composites.empty());
  g_parser_options.char_encoding = kEncodingRaw;
  size_t with_text = 0;
  size_t with_segments = 0;
  for (const auto& composite : composites) {
    SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
    std::vector<cdrecord_info*> nodes;
    std::vector<Span> spans;
    cdrecord_info* start = NewRecordNode(0);  // the cursor's record: reading begins after it
    nodes.push_back(start);
    for (const auto& [at, length] : testsupport::RecordSpans(composite.records)) {
      uint32_t record_length = 0;
      uint16_t signature = 0;
      EXPECT_EQ(ReadRecordHeader(composite.records.data() + at, length, &record_length, &signature), 0);
      cdrecord_info* node = NewOwningRecordNode(composite.records.data() + at, signature, length, length);
      nodes.back()->next = node;
      node->prev = nodes.back();
      nodes.push_back(node);
      const uint8_t* text_start = nullptr;
      const uint8_t* text_end = nullptr;
      Span span{signature, false, {}};
      if (RecordTextSpan(node, &text_start, &text_end)) {
        span.is_text = true;
        span.text.assign(reinterpret_cast<const char*>(text_start), size_t(text_end - text_start));
        with_text += signature == kSigText && !span.text.empty();
        with_segments += signature == kSigFileSegment;
      }
      spans.push_back(span);
    }
    html_record_cursor cursor{start, nullptr};
    html_input* input = CreateRichTextInputStream(&cursor);
    std::vector<int32_t> read;
    for (int32_t c; (c = ReadInputChar(input)) != kEndOfInput;) read.push_back(c);
    EXPECT_EQ(read, ExpectedCharacters(spans));
    EXPECT_EQ(ReadInputChar(input), kEndOfInput);
    HtmlFree(input);
    for (cdrecord_info* node : nodes) DeleteRecordNode(node);
  }
  EXPECT_GT(with_text, 0u);
  EXPECT_GT(with_segments, 0u);
}

}  // namespace
}  // namespace parser_test
