/*
 * Checks the table that describes each element type and the functions that read it. Rows are
 * fetched by type number, sample rows are compared with fixed signatures and flags, and hand-made
 * hotspot records are run through the type tests to see which element types accept them. The text
 * markers of the HTML and XML types are tried on short strings, for the beginning and the end
 * separately.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "richtext/engine/chunkdef.h"
#include "richtext/engine/chunktype.h"

namespace {

// A hotspot begin record: signature, length, hotspot type at 4, flags at 6.
std::vector<uint8_t> HotspotRecord(uint16_t hotspot_type, uint32_t flags) {
  // The fields end at byte 10; the remaining two stay zero.
  std::vector<uint8_t> data(12, 0);
  const uint16_t signature = 0xFFA9;
  std::memcpy(&data[0], &signature, 2);
  // Only the low length byte is set, which is enough for 12.
  data[2] = static_cast<uint8_t>(data.size());
  std::memcpy(&data[4], &hotspot_type, 2);
  // Copied bytewise because offset 6 is not aligned for a 32-bit value.
  std::memcpy(&data[6], &flags, 4);
  return data;
}

// The row is dereferenced unchecked, so type must be 1 to 46. The length handed over is the
// vector's size, not the length byte inside the record, which lets a test cut a record short.
bool Passes(int type, const std::vector<uint8_t>& record) {
  return FirstRecordPassesTypeTests(*ChunkTypeRow(type), record.data(), static_cast<uint32_t>(record.size()));
}

// A row has to stand at the place its type number says, or a lookup would return another type's
// description. Type 0, Everything, has no row, and numbers outside the table give null.
TEST(ChunkTypeTable, RowsStandInTypeOrder) {
  for (int type = 1; type <= 46; ++type) {
    ASSERT_NE(ChunkTypeRow(type), nullptr);
    EXPECT_EQ(ChunkTypeRow(type)->type, type);
  }
  EXPECT_EQ(ChunkTypeRow(0), nullptr);
  EXPECT_EQ(ChunkTypeRow(47), nullptr);
  EXPECT_EQ(ChunkTypeRow(-1), nullptr);
}

TEST(ChunkTypeTable, SampleRows) {
  const chunk_type_info& table = *ChunkTypeRow(CHUNK_TABLE);
  EXPECT_EQ(table.begin_sigs[1], 0xFFFB);
  EXPECT_EQ(table.member_sigs[7], 211);
  EXPECT_EQ(table.single_record, 0u);

  const chunk_type_info& row = *ChunkTypeRow(CHUNK_ROW);
  const chunk_type_info& column = *ChunkTypeRow(CHUNK_COLUMN);
  // Row and Column take their index from different offsets of a record, which keeps the two apart.
  EXPECT_EQ(row.index_offset, 2);
  EXPECT_EQ(column.index_offset, 3);
  EXPECT_EQ(row.ends_before, 1u);

  const chunk_type_info& section = *ChunkTypeRow(CHUNK_SECTION);
  EXPECT_EQ(section.value_count, 3);
  EXPECT_EQ(section.member_sigs[4], 0xFFAC);
  // The slot behind the last member signature is zero.
  EXPECT_EQ(section.member_sigs[5], 0);

  const chunk_type_info& graphic = *ChunkTypeRow(CHUNK_GRAPHIC);
  const uint16_t graphic_ends[7] = {153, 0xFF85, 129, 170, 174, 0xFFF4, 0xFF68};
  // Compares all seven signatures at once, so their order counts as well.
  EXPECT_EQ(std::memcmp(graphic.end_sigs, graphic_ends, sizeof graphic_ends), 0);

  const chunk_type_info& record = *ChunkTypeRow(CHUNK_RECORD);
  EXPECT_EQ(record.begin_sigs[0], 0);
  EXPECT_EQ(record.single_record, 1u);

  const chunk_type_info& pretable = *ChunkTypeRow(CHUNK_PRETABLEPARAGRAPH);
  EXPECT_EQ(pretable.end_sigs[6], 207);
  EXPECT_EQ(pretable.group_sigs[0], 0);

  const chunk_type_info& rtfield = *ChunkTypeRow(CHUNK_RTFIELD);
  // Compares the whole array, unused slots included: RTField has to begin on the same records as
  // Field.
  EXPECT_EQ(std::memcmp(&rtfield.begin_sigs, &ChunkTypeRow(CHUNK_FIELD)->begin_sigs,
                        sizeof rtfield.begin_sigs), 0);
  EXPECT_EQ(rtfield.single_record, 1u);
  EXPECT_EQ(rtfield.ends_before, 0u);
}

// One record can pass for several types. Type 1 is a popup, but with flag 0x40000 it is computed
// text instead; type 2 becomes an action hotspot with either 0x10 or 0x100; flag 0x1000 makes a
// type 11 hyperlink a URL link in addition.
TEST(ChunkTypeTable, HotspotTypesToldApartByTypeAndFlags) {
  struct Case {
    uint16_t hotspot_type;
    uint32_t flags;
    // Listed in the order of the family array below, because the vectors are compared element by
    // element.
    std::vector<int> types;  // hotspot-family types whose tests the record passes
  } cases[] = {
      {1, 0, {CHUNK_HOTSPOT, CHUNK_POPUP}},
      {1, 0x40000, {CHUNK_HOTSPOT, CHUNK_COMPUTEDTEXT}},
      {22, 0x40000, {CHUNK_HOTSPOT}},
      {11, 0, {CHUNK_HOTSPOT, CHUNK_HYPERLINK}},
      {11, 0x1000, {CHUNK_HOTSPOT, CHUNK_HYPERLINK, CHUNK_URLLINK}},
      {32, 0x1000, {CHUNK_HOTSPOT, CHUNK_HYPERLINK, CHUNK_URLLINK}},
      {2, 0, {CHUNK_HOTSPOT}},
      {2, 0x10, {CHUNK_HOTSPOT, CHUNK_ACTIONHOTSPOT}},
      {2, 0x100, {CHUNK_HOTSPOT, CHUNK_ACTIONHOTSPOT}},
      {3, 0, {CHUNK_HOTSPOT, CHUNK_BUTTON}},
      {7, 0, {CHUNK_HOTSPOT, CHUNK_SECTION}},
      {13, 0, {CHUNK_HOTSPOT, CHUNK_SECTION}},
      {4, 0, {CHUNK_HOTSPOT, CHUNK_FILE}},
      {14, 0, {CHUNK_HOTSPOT, CHUNK_SUBFORM}},
  };
  const int family[] = {CHUNK_HOTSPOT, CHUNK_BUTTON,        CHUNK_SECTION, CHUNK_FILE,
                        CHUNK_HYPERLINK, CHUNK_ACTIONHOTSPOT, CHUNK_POPUP,   CHUNK_SUBFORM,
                        CHUNK_COMPUTEDTEXT, CHUNK_URLLINK};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hotspot type " << c.hotspot_type << " flags " << c.flags);
    const std::vector<uint8_t> record = HotspotRecord(c.hotspot_type, c.flags);
    std::vector<int> passed;
    for (int type : family) {
      if (Passes(type, record)) passed.push_back(type);
    }
    EXPECT_EQ(passed, c.types);
  }
}

TEST(ChunkTypeTable, FieldsBeyondTheRecordFailTheirTests) {
  std::vector<uint8_t> record = HotspotRecord(1, 0);
  // The four flag bytes would need a record of 10 bytes. Popup passes with zero flags and
  // ComputedText needs a bit set, yet both must fail here: a field that is cut off counts as a
  // failed test, not as zero.
  record.resize(8);  // the flags at offset 6 are cut
  EXPECT_FALSE(Passes(CHUNK_POPUP, record));
  EXPECT_FALSE(Passes(CHUNK_COMPUTEDTEXT, record));
  // Still passes, as the shortened record holds what this type's tests read.
  EXPECT_TRUE(Passes(CHUNK_HOTSPOT, record));
  // Now the two-byte hotspot type at offset 4 is cut as well, since it needs 6 bytes.
  record.resize(5);
  EXPECT_FALSE(Passes(CHUNK_BUTTON, record));
}

TEST(ChunkTypeTable, TextMarkers) {
  const chunk_type_info& xhtml = *ChunkTypeRow(CHUNK_XHTML);
  // XHTML has a single start marker, followed by a null entry.
  EXPECT_EQ(xhtml.start_texts[1], nullptr);
  // Markers match in either case, and beginning and end are judged independently, so a doctype
  // alone begins HTML without ending it. An end tag lacking its ">" does not end XHTML, delimited
  // HTML needs "[<" and ">]" rather than bare brackets, and a type without markers, such as Text,
  // answers false to both.
  const struct {
    int type;
    const char* text;
    bool begins;
    bool ends;
  } cases[] = {
      {CHUNK_XHTML, "<!doctype XHTML PUBLIC><body></HTML>", true, true},
      {CHUNK_XHTML, "<html></html", false, false},
      {CHUNK_HTML, "<!DOCTYPE html ...", true, false},
      {CHUNK_HTML, "<HTML>x</html>", true, true},
      {CHUNK_XML, "<xml/><!-- /xml", true, true},
      {CHUNK_XML, "<?XML version='1.0'?></xml>", true, true},
      {CHUNK_DELIMITEDHTML, "[<b>bold</b>]", true, true},
      {CHUNK_DELIMITEDHTML, "[b]", false, false},
      {CHUNK_TEXT, "<html></html>", false, false},
      {CHUNK_HTML, "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const chunk_type_info& row = *ChunkTypeRow(c.type);
    EXPECT_EQ(TextBeginsElement(row, c.text, std::strlen(c.text)), c.begins);
    EXPECT_EQ(TextEndsElement(row, c.text, std::strlen(c.text)), c.ends);
  }
  // Only `length` bytes are the text.
  EXPECT_FALSE(TextBeginsElement(*ChunkTypeRow(CHUNK_HTML), "<html", 4));
}

}  // namespace
