// The predicates of record_signatures.h against the record layouts of the
// conversion table: a record is a hotspot begin, a table begin, cell or end
// exactly when it has that record's layout.
#include <gtest/gtest.h>

#include "richtext/engine/chunkdef.h"
#include "richtext/engine/chunktype.h"
#include "richtext/records/conversion_table.h"
#include "format/record_signatures.h"

namespace {

uint16_t StructureOf(uint16_t signature) {
  const ConversionEntry* row = FindConversion(signature);
  return row ? row->structure_type : 0;
}

// Every signature of the conversion table laid out as `model` is.
std::vector<uint16_t> SameLayoutAs(uint16_t model) {
  std::vector<uint16_t> out;
  for (const ConversionEntry* e = ConversionTableBegin(); e != ConversionTableEnd(); ++e)
    if (e->structure_type == StructureOf(model)) out.push_back(e->signature);
  return out;
}

TEST(RecordSignatures, EachPredicateHoldsForEveryRecordOfItsLayout) {
  const struct {
    const char* name;
    bool (*predicate)(uint16_t);
    uint16_t model;
    size_t count;
  } cases[] = {
      {"hotspot begin", IsHotspotBeginSignature, kSigHotspotBegin, 4},
      {"hotspot end", IsHotspotEndSignature, kSigHotspotEnd, 3},
      {"table begin", IsTableBeginSignature, kSigTableBegin, 2},
      {"table cell", IsTableCellSignature, kSigTableCell, 2},
      {"table end", IsTableEndSignature, kSigTableEnd, 2},
      {"text", IsTextSignature, kSigText, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint16_t> layout = SameLayoutAs(c.model);
    EXPECT_EQ(layout.size(), c.count);
    for (uint16_t signature : layout) EXPECT_TRUE(c.predicate(signature)) << signature;
    for (uint32_t s = 0; s <= 0xFFFF; ++s) {
      if (!c.predicate(uint16_t(s))) continue;
      EXPECT_EQ(StructureOf(uint16_t(s)), StructureOf(c.model)) << s;
    }
  }
}

// The hotspot begin 0xFF74 has the layout of the other three and begins the
// hotspot-family elements of the element-type table: it is a hotspot begin
// wherever the engine asks (the paragraph work after Remove once left it out).
TEST(RecordSignatures, EveryHotspotBeginOfTheElementTableIsAHotspotBegin) {
  for (int type : {CHUNK_HOTSPOT, CHUNK_BUTTON, CHUNK_SECTION, CHUNK_HYPERLINK, CHUNK_POPUP}) {
    SCOPED_TRACE(type);
    const chunk_type_info* row = ChunkTypeRow(type);
    ASSERT_NE(row, nullptr);
    int begins = 0;
    for (uint16_t s : row->begin_sigs) {
      if (!s) continue;
      EXPECT_TRUE(IsHotspotBeginSignature(s)) << s;
      ++begins;
    }
    EXPECT_EQ(begins, 4);
  }
  EXPECT_TRUE(IsHotspotBeginSignature(kSigHotspotBeginFF74));
  EXPECT_FALSE(IsHotspotBeginSignature(kSigSectionTitle));
  EXPECT_FALSE(IsHotspotSignature(kSigText));
  EXPECT_TRUE(IsHotspotSignature(kSigHotspotContinuationEnd));
}

}  // namespace
