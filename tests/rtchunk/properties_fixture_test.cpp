// Every chunk property read as a number and as text, into buffers of 1, 5
// and 4,096 bytes, on the first text, table, graphic and field of each real
// body: the reads answer within their buffers and change no record.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "richtext/engine/property_tables.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/stored_records.h"

namespace {

class PropertiesOnFixtures : public enginetest::EngineTest {};

TEST_F(PropertiesOnFixtures, EveryPropertyOfTheFirstTargetsChangesNoRecord) {
  TARNO_REQUIRE_FIXTURES();
  int bodies = 0, targets = 0;
  const auto table = ChunkPropertyTable();
  for (const testsupport::FixtureComposite& composite : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
    UseRecords(testsupport::StreamOf(testsupport::SplitRecords(composite.records)), composite.item_name);
    const std::vector<testsupport::Bytes> before = StoredRecords();
    ++bodies;
    for (const char* definition : {"Text 1", "Table 1", "Graphic 1", "Field 1"}) {
      KavelRTChunk* chunk = Chunk(definition);
      if (!chunk->Exists()) continue;
      ++targets;
      for (const property_info& row : table) {
        if (!row.name) break;
        chunk->GetPropertyNumber(row.name);
        for (uint16_t size : {uint16_t(1), uint16_t(5), uint16_t(4096)}) {
          std::string buffer(size + 1, '\x7f');
          const uint16_t length = chunk->GetPropertyText(row.name, buffer.data(), size);
          ASSERT_LT(length, size) << row.name;
          EXPECT_EQ(buffer[length], '\0') << row.name;
          EXPECT_EQ(buffer[size], '\x7f') << row.name;  // nothing past the buffer
        }
      }
    }
    EXPECT_EQ(StoredRecords(), before);
  }
  if (!bodies) GTEST_SKIP() << "no fixture bodies";
  EXPECT_GT(targets, 0);
}

}  // namespace
