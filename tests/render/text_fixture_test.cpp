// The text of every text record of the real notes through ConvertTextToHTML
// with UTF-8 output and XML entities is valid UTF-8 and, its entities
// decoded by Python's html.unescape, equals the platform's translation of
// the same text, white space and line breaks aside.
#include <string>

#include <gtest/gtest.h>

#include "html/parser/parser.h"
#include "platform/charset.h"
#include "render/text_conversion.h"
#include "tests/render/output_streams.h"
#include "tests/support/fixtures.h"
#include "tests/support/render_harness.h"

namespace {

using namespace outputtest;

std::string WithoutWhiteSpace(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\0') continue;
    if (ch == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
      ++i;  // a non-breaking blank
      continue;
    }
    out += text[i];
  }
  return out;
}

TEST(TextFixtures, EveryTextRecordConvertsToTheSameUTF8) {
  TARNO_REQUIRE_FIXTURES();
  InitEntityTable();
  testsupport::RenderHarness h;
  render_info* c = h.Prepare({"HTML", "CharsetNum=171 UseXMLEntities=Yes"});
  LoadOutputCharsets(c);
  // One run of all texts, each record's text between two markers.
  const std::string marker = "\n@@@@\n";
  std::string converted, expected;
  std::vector<char> dest(1 << 19);
  size_t records = 0;
  for (const testsupport::FixtureComposite& value :
       testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    for (const auto& [offset, length] : testsupport::RecordSpans(value.records)) {
      const uint8_t* record = value.records.data() + offset;
      if (record[0] != 0x85 || record[1] != 0xFF || length <= 8) continue;
      const std::string text(reinterpret_cast<const char*>(record) + 8, length - 8);
      ConvertTextToHTML(c, text.data(), uint16_t(text.size()), nullptr, dest.data(),
                        uint32_t(dest.size()), 0, 0, 0, 0, 0, 0, 0);
      converted += std::string(dest.data()) + marker;
      expected += plat::LmbcsToUtf8(text) + marker;
      ++records;
    }
  }
  ASSERT_GT(records, 0u);
  std::string decoded;
  ASSERT_TRUE(ReadBack("html-text", converted, &decoded)) << decoded;
  // Compared record by record, so that a difference names its record.
  size_t a = 0, b = 0, index = 0;
  while (a < decoded.size() && b < expected.size()) {
    const size_t a_end = decoded.find(marker, a), b_end = expected.find(marker, b);
    ASSERT_NE(a_end, std::string::npos);
    ASSERT_NE(b_end, std::string::npos);
    EXPECT_EQ(WithoutWhiteSpace(decoded.substr(a, a_end - a)),
              WithoutWhiteSpace(expected.substr(b, b_end - b)))
        << "text record " << index;
    a = a_end + marker.size();
    b = b_end + marker.size();
    ++index;
  }
  EXPECT_EQ(index, records);
}

}  // namespace
