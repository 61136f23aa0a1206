// Seeded random property strings through every reader of this folder, and
// damaged table, tab, border and attribute records through the writers: a
// status or no change, never a crash, a read or a write past a buffer.
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/records/records.h"
#include "tests/richtext/construct/spec_fuzz_util.h"
#include "tests/support/fixtures.h"

namespace {

// Feeds random property strings, put together from these keys, units and quote characters, to the
// parsers, and then damaged records to the formatters. Input texts and records sit in heap blocks
// of exactly their size, so that an access beyond the end leaves the allocation. The reader tests
// check statuses and record lengths, and the writer test checks that the output is still
// terminated inside its buffer. The generators start from fixed seeds, so a failing run can be
// repeated.
const std::vector<std::string> kKeys = {
    "BorderStyle=", "BorderThickness=", "BorderThicknessTop=", "BorderThicknessLeft=", "OuterTop=",
    "BorderEffects=", "BorderShadow=", "BorderColor=", "PaddingLeft=", "TableWidth=", "RowDisplay=",
    "Transition=", "TabSide=", "CellBorderStyle=", "TableColorStyle=", "TableColor=", "TableBodyColor=",
    "CellBorderColor=", "MinRowHeight=", "TableName=", "TabIndent=", "TabsEqual=", "TabFont=",
    "TableHTMLID=", "TableHTMLClass=", "TableHTMLName=", "TableName=", "FitToWindow=", "No3DShadow=",
    "Color=", "GradientColor=", " ", "'", "\"", "|", "~", "=", "in", "cm", "mm", "pt", "px", "em", "ex",
    "%", "auto", "inherit", "ch", "SOLID", "NONE", "DROP_SHADOW", "FIT_TO_WINDOW", "TABBED",
    "ANIMATED", "PROGRAMMABLE_TABBED", "ONCE", "Left", "Bottom", "Yes", "No", "Red", "#ff0000",
    "Bold 12pt", "1e999", "-", ".5", "thin", "thick",
};

// A heap copy that ends where the text does.
std::unique_ptr<char[]> Exact(const std::string& text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  // One byte more than size() is copied to bring the terminator along; it is then the last byte of
  // the block.
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

// A record in a heap block of exactly its capacity.
struct Record {
  // The capacity is the size of the block, and length is merely what the header claims, so a
  // record can have room to grow. The capacity must be at least 4, because the signature and
  // length words are written without a check.
  explicit Record(uint32_t capacity, uint16_t signature, uint16_t length)
      : bytes(std::make_unique<uint8_t[]>(capacity)), capacity(capacity) {
    std::memset(bytes.get(), 0, capacity);
    bytes[0] = uint8_t(signature);
    bytes[1] = uint8_t(signature >> 8);
    bytes[2] = uint8_t(length);
    bytes[3] = uint8_t(length >> 8);
  }
  // Read from the bytes on each call, so it shows a length that a parser has changed.
  uint16_t Length() const { return uint16_t(bytes[2] | bytes[3] << 8); }
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t capacity;
};

TEST(PropertyFuzz, BorderAndRuleReaders) {
  RAZAviZiredod session;
  specfuzz::TextMaker maker(0xB0D3, kKeys);
  for (int i = 0; i < specfuzz::kSpecFuzzRuns; ++i) {
    const auto text = Exact(maker.Next(10));
    // Made anew on each turn, zeroed and with no spare room: a border that grew past 58 bytes
    // would write outside its block.
    Record border(58, 0xFFFC, 58);
    ASSERT_EQ(ParseBorderProperties(&session, 0xFFFC, border.bytes.get(), text.get(), i & 1), 0);
    Record rule(16, 0xFFC9, 16);
    ASSERT_EQ(ParseGraphicProperties(&session, 0xFFC9, rule.bytes.get(), text.get(), i & 1), 0);
    // The result is not checked; the call is here to run the reader over the text.
    BorderWidthToPixels(text.get(), 0);
  }
}

TEST(PropertyFuzz, HtmlAttributeAndCssLengthReaders) {
  RAZAviZiredod session;
  specfuzz::TextMaker maker(0xC55, kKeys);
  // The capacity is the 26-byte header plus the most text the record may carry, which is the bound
  // the length is checked against below.
  Record record(26 + html_attributes::kTextsMax, 0xFF7A, 26);
  for (int i = 0; i < specfuzz::kSpecFuzzRuns; ++i) {
    const auto text = Exact(maker.Next(10));
    // The record is reused, so its header is rebuilt with length 26. Text bytes left by an earlier
    // turn stay behind the header, outside the length the record now claims.
    std::memset(record.bytes.get(), 0, 26);
    record.bytes[0] = 0x7A;
    record.bytes[1] = 0xFF;
    record.bytes[2] = 26;
    const int found = ParseHTMLAttributeProperties(&session, record.bytes.get(), "Table", text.get());
    ASSERT_LE(record.Length(), 26 + html_attributes::kTextsMax);
    if (!found) {
      ASSERT_TRUE(record.Length() == 26 || record.Length() > 26);
    }
    CSSLength length{};
    ParseCSSLength(&length, text.get(), i & 1);
    char out[32] = "";
    FormatCSSLength(&length, out, sizeof out);
    // Holds only if the terminator lies within the 32 bytes.
    ASSERT_LT(std::strlen(out), sizeof out);
  }
}

TEST(PropertyFuzz, TableReaders) {
  RAZAviZiredod session;
  specfuzz::TextMaker maker(0x7AB1E, kKeys);
  const uint16_t kinds[4][2] = {{163, 14}, {0xFF5C, 62}, {0xFFFB, 44}, {0xFFFC, 58}};
  for (int i = 0; i < specfuzz::kSpecFuzzRuns; ++i) {
    const auto text = Exact(maker.Next(10));
    const uint16_t* kind = kinds[i % 4];
    // Room for the record and a short name: a longer name is not taken.
    Record record(uint32_t(kind[1]) + 50, kind[0], kind[1]);
    if (kind[0] == 0xFF5C) record.bytes[40] = 14;
    const uint16_t status =
        ParseTableProperties(&session, nullptr, kind[0], record.bytes.get(), record.capacity, text.get(), i & 2);
    // Both outcomes are fine for random text: 0, or 1028 as the one refusal accepted here. Either
    // way the length may not exceed the capacity.
    ASSERT_TRUE(status == 0 || status == 1028) << status;
    ASSERT_LE(record.Length(), record.capacity);
  }
}

// Damaged records through the writers: written within their lengths and
// the output's size.
void ThroughWriters(const uint8_t* data, uint32_t length, uint16_t code) {
  std::vector<uint8_t> exact(data, data + length);
  char text[512];
  // The output starts nonempty, so the writers have to append and count what is already there
  // against the 512 bytes.
  std::strcpy(text, "x ");
  PropertyText out{text, sizeof text};
  // One array serves all the calls, so a property marked by an earlier writer counts as written
  // for the later ones.
  uint32_t flags[kPropertyFlagCount] = {};
  FormatTableProperties(exact.data(), length, out, code, flags, code & 1);
  FormatBasicTableProperties(exact.data(), length, out, code, flags, 0);
  FormatTabProperties(exact.data(), length, nullptr, out, code, flags, 0);
  FormatRowCycleProperty(exact.data(), length, out, code, flags, 1);
  FormatHTMLAttributeProperties(exact.data(), length, out, "Table", code, 19, 29, flags, code & 2);
  // The remainder folds codes 0 to 31 into 0 to 17; 29, for example, becomes 11.
  FormatAltTextProperty(exact.data(), length, out, code % 18, flags);
  FormatCaptionProperty(exact.data(), length, out, code % 18, flags);
  FormatLayerPosition(exact.data(), length, out, code % 18, flags);
  FormatLayerSize(exact.data(), length, out, code % 18, flags);
  ASSERT_LT(std::strlen(text), sizeof text);
}

TEST(PropertyFuzz, DamagedRecordsThroughTheWriters) {
  std::vector<std::vector<uint8_t>> seeds = {
      std::vector<uint8_t>{0xFB, 0xFF, 44, 0, 0x41, 0x02, 0, 0, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 4},
      std::vector<uint8_t>{163, 14, 0, 0, 40, 0, 60, 0, 0, 0, 0, 0, 0x80, 0x6F},
      std::vector<uint8_t>{0x5C, 0xFF, 62, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0xD0, 0x02},
      std::vector<uint8_t>{0x7A, 0xFF, 30, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0},
      std::vector<uint8_t>{0xFC, 0xFF, 58, 0},
      std::vector<uint8_t>{225, 14, 1, 2, 3, 4},
  };
  // The fixtures are optional: without them the test runs on the built-in seeds alone.
  if (!testsupport::FixturesDirectory().empty()) {
    for (const auto& value : testsupport::FixtureComposites(testsupport::FixtureNotes()))
      for (const auto& [offset, length] : testsupport::RecordSpans(value.records)) {
        const uint8_t* r = value.records.data() + offset;
        // A second byte of 0xFF marks a two-byte signature, so FB FF gives 0xFFFB. Otherwise the
        // first byte is the whole signature, and the second is a length, as in 163, 14.
        const uint16_t s = r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0];
        if (s == 0xFFFB || s == 0xFF5C || s == 0xFFFC || s == 0xFF7A || s == 0xFF7B || s == 163 || s == 225)
          seeds.emplace_back(r, r + length);
      }
  }
  std::mt19937 rng(0xDA3A6E);
  for (int i = 0; i < 20000; ++i) {
    std::vector<uint8_t> record = seeds[rng() % seeds.size()];
    // The 32 extra zero bytes let the damage and the chosen length reach past the end of the
    // original record.
    record.resize(record.size() + 32);
    // Counting down to and including 0 changes one to six bytes, so no record goes through without
    // a write to it.
    for (int n = int(rng() % 6); n >= 0; --n) record[rng() % record.size()] = uint8_t(rng());
    // The + 1 makes the full size possible as well as 0, so records are cut anywhere or not at
    // all.
    const uint32_t length = uint32_t(rng() % (record.size() + 1));
    ThroughWriters(record.data(), length, uint16_t(rng() % 32));
  }
}

}  // namespace
