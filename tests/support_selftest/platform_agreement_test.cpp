/*
 * Holds the test builders against the platform's own code, so that both agree on what a record is.
 * WalkRecords runs the platform's walker over built streams, and OdsLength supplies the sizes that
 * the fixed records must have.
 */
#include <gtest/gtest.h>

#include "platform/odsconv.h"
#include "platform/status.h"
#include "tests/support/cd_stream.h"
#include "tests/support_selftest/record_walk.h"

namespace testsupport {
namespace {

TEST(RecordWalk, ThePlatformWalkerReadsEveryBuiltRecordAsBuilt) {
  ParagraphDefinition full;
  full.length = 90;
  // Mixes all three header forms with odd and even lengths, because the walker must find each next
  // record from the header form and the padding.
  CdStream stream{
      PabDefinitionRecord({}),
      PabDefinitionRecord(full),
      PabReferenceRecord(1),
      TextRecord("odd"),
      ParagraphRecord(),
      PreTableBeginRecord(1, 2),
      TableBeginRecord({}),
      TableCellRecord({.row = 0, .column = 1}),
      TableEndRecord(),
      Record(0x0007, Bytes(9, 0x11), HeaderForm::Long),
      Record(0xFF44, Bytes(1, 0x22)),
      Record(200, Bytes(3, 0x33)),
  };
  struct Expected {
    uint16_t signature;
    uint32_t length;
  };
  // Lengths leave out the pad byte: 6 + 9 = 15, 4 + 1 = 5 and 2 + 3 = 5 for the last three. The
  // offsets compared below do include it.
  const Expected expected[] = {{0xFF82, 70}, {0xFF82, 90}, {131, 4},  {0xFF85, 11},
                               {129, 2},     {0xFFFB, 44}, {163, 14}, {164, 18},
                               {165, 6},     {0x0007, 15}, {0xFF44, 5}, {200, 5}};
  Walk walk = WalkRecords(stream.Records());
  ASSERT_EQ(walk.status, 0);
  ASSERT_EQ(walk.records.size(), std::size(expected));
  for (size_t i = 0; i < walk.records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(walk.records[i].signature, expected[i].signature);
    EXPECT_EQ(walk.records[i].length, expected[i].length);
    EXPECT_EQ(walk.records[i].offset, stream.OffsetOf(i));
  }
  EXPECT_EQ(walk.end, stream.Records().size());
}

TEST(CdRecords, FixedSizesAreThePlatformsCanonicalSizes) {
  struct Case {
    const char* label;
    Bytes record;
    uint16_t structure_type;
  };
  const Case cases[] = {
      {"paragraph", ParagraphRecord(), 109},
      {"paragraph definition", PabDefinitionRecord({}), 110},
      {"paragraph reference", PabReferenceRecord(1), 111},
      {"empty text", TextRecord(""), 113},
      {"table begin", TableBeginRecord({}), 176},
      {"table cell", TableCellRecord({}), 177},
      {"table end", TableEndRecord(), 178},
      {"pre-table", PreTableBeginRecord(1, 1), 640},
  };
  for (const Case& c : cases) {
    // The empty text is used because its record is just the fixed part.
    EXPECT_EQ(c.record.size(), plat::OdsLength(c.structure_type)) << c.label;
  }
}

TEST(RecordWalk, ARecordThatRunsPastTheEndIsReportedCorrupt) {
  // The header claims 40 bytes, but only 4 + 8 = 12 are there.
  CdStream stream{ParagraphRecord(), RecordWithLength(0xFF85, HeaderForm::Word, 40, Bytes(8, 0))};
  EXPECT_EQ(WalkRecords(stream.Records()).status, plat::ERR_CORRUPT_VALUE);
}

}  // namespace
}  // namespace testsupport
