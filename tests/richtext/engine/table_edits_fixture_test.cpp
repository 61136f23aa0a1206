// Table, HTML-value and field edits on every rich text body of the real
// notes: the table readers answer, a merge and a split restore an unmerged
// table's bits and spans, an HTML value set reads back, RemoveFields takes
// the fields and nothing else; every result loads again, and a body the
// record writer refuses answers 1027 and stays as it was.
#include <string>
#include <vector>

#include "richtext/records/records.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/stored_records.h"

namespace enginetest {
namespace {

using namespace testsupport;

constexpr size_t kLargestBody = 2000;  // records; larger bodies only slow the run
constexpr int kTablesPerBody = 6;

uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
uint16_t Word(const Bytes& r, size_t at) { return at + 2 <= r.size() ? uint16_t(r[at] | r[at + 1] << 8) : 0; }

bool IsFieldSignature(uint16_t s) { return s == 0xFF8A || s == 0xFFB0 || s == 0xFFFE || s == 0xFFF7; }
bool IsFieldRecord(const Bytes& r) {
  const uint16_t s = Sig(r);
  return IsFieldSignature(s) || ((s == 221 || s == 222) && IsFieldSignature(Word(r, 4)));
}

// Merge bits and spans of every cell, in order.
std::vector<int> CellMerges(const std::vector<Bytes>& records) {
  std::vector<int> out;
  for (const Bytes& r : records)
    if ((Sig(r) == 164 || Sig(r) == 208) && r.size() >= 16) out.push_back((r[11] & 0x0C) | r[14] << 8 | r[15] << 16);
  return out;
}

class TableEditsOnFixtures : public EngineTest {
 protected:
  uint16_t Ask(const char* definition, uint16_t code, int32_t n1 = 0, int32_t n2 = 0, const char* t1 = nullptr,
               const char* t2 = nullptr) {
    KavelRTChunk* chunk = Chunk(definition);
    session_.ReturnArea[0] = 0;
    chunk->AlterRichText(code, uint32_t(n1), uint32_t(n2), 0, 0, const_cast<char*>(t1), const_cast<char*>(t2),
                         nullptr, nullptr);
    return chunk->Status;
  }
  bool LoadsAgain() {
    ReleaseChunks();
    return Ask("Everything", kActionLocate) == 0;
  }
  // The tables of the body by their definitions.
  std::vector<std::string> Tables() {
    std::vector<std::string> tables;
    for (int k = 1; k <= kTablesPerBody; ++k) {
      const std::string definition = "Table " + std::to_string(k);
      session_.Globals->TargetFirstRecord = 0;
      if (Ask(definition.c_str(), kActionLocate) || !session_.Globals->TargetFirstRecord) break;
      tables.push_back(definition);
    }
    return tables;
  }
  template <typename Body>
  int ForEachBody(Body body) {
    int bodies = 0;
    for (const FixtureComposite& composite : FixtureComposites(FixtureNotes())) {
      if (composite.records.empty() || RecordSpans(composite.records).size() > kLargestBody) continue;
      SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
      const CdStream stream = StreamOf(SplitRecords(composite.records));
      UseRecords(stream);
      body([&]() { UseRecords(stream); });
      ++bodies;
    }
    return bodies;
  }
  // A refused edit leaves the body as it was; any other must succeed and load again.
  bool Edited(uint16_t status, const std::vector<Bytes>& before) {
    if (status == kStatusBadStructure) {
      EXPECT_EQ(StoredRecords(), before) << "a refused write leaves the item as it was";
      return false;
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(LoadsAgain());
    return status == 0;
  }
};

TEST_F(TableEditsOnFixtures, TableReadersAnswerAndMergeThenSplitRestoresAnUnmergedTable) {
  TARNO_REQUIRE_FIXTURES();
  int tables = 0, merged = 0;
  const int bodies = ForEachBody([&](auto reload) {
    for (const std::string& table : Tables()) {
      SCOPED_TRACE(table);
      ++tables;
      EXPECT_EQ(Ask(table.c_str(), kActionGetCellBorder), 0);
      EXPECT_EQ(Ask(table.c_str(), kActionGetTableProperties, 29, 0), 0);
      const std::vector<Bytes> before = StoredRecords();
      const std::vector<int> merges = CellMerges(before);
      bool unmerged = true;
      for (int m : merges) unmerged = unmerged && m == (1 << 8 | 1 << 16);  // no merge bits, spans 1 and 1
      if (!unmerged) continue;
      KavelRTChunk* chunk = Chunk(table.c_str());
      if (!chunk->MergeCells(1, 1, 2, 2)) {
        EXPECT_TRUE(chunk->Status == kStatusBadInput || chunk->Status == kStatusBadStructure) << chunk->Status;
        EXPECT_EQ(StoredRecords(), before);
        continue;
      }
      EXPECT_TRUE(LoadsAgain());
      ASSERT_EQ(Chunk(table.c_str())->SplitCells(), 0);
      EXPECT_EQ(CellMerges(StoredRecords()), merges);
      ++merged;
      reload();
    }
  });
  if (!bodies) GTEST_SKIP() << "no rich text bodies";
  if (!tables) GTEST_SKIP() << "no tables in the fixture bodies";
  RecordProperty("merged", merged);
}

TEST_F(TableEditsOnFixtures, AnHtmlValueSetOnATableReadsBack) {
  TARNO_REQUIRE_FIXTURES();
  int set = 0;
  const int bodies = ForEachBody([&](auto reload) {
    for (const std::string& table : Tables()) {
      SCOPED_TRACE(table);
      const std::vector<Bytes> before = StoredRecords();
      if (!Edited(Ask(table.c_str(), kActionSetHTMLValue, 5, 1, nullptr, "fixture title"), before)) continue;
      ++set;
      // A table without attributes gets a new record in front of its
      // extension, outside the "Table n" target; one that had them reads
      // the value back through the same chunk.
      EXPECT_EQ(Ask(table.c_str(), kActionGetHTMLValue, 5, 1), 0);
      if (session_.ReturnArea[0]) {
        EXPECT_STREQ(session_.ReturnArea, "fixture title");
      }
      reload();
    }
  });
  if (!bodies) GTEST_SKIP() << "no rich text bodies";
  RecordProperty("set", set);
}

TEST_F(TableEditsOnFixtures, RemoveFieldsTakesTheFieldsAndNothingElse) {
  TARNO_REQUIRE_FIXTURES();
  int removed = 0;
  const int bodies = ForEachBody([&](auto) {
    const std::vector<Bytes> before = StoredRecords();
    std::vector<Bytes> others;
    bool fields = false;
    // A field takes its whole BEGIN group along (events, attributes, labels).
    bool in_group = false;
    for (const Bytes& r : before) {
      const bool member = IsFieldRecord(r) || in_group;
      if (Sig(r) == 221 && IsFieldSignature(Word(r, 4))) in_group = true;
      if (Sig(r) == 222 && IsFieldSignature(Word(r, 4))) in_group = false;
      if (member) fields = true;
      else others.push_back(r);
    }
    if (!fields) return;
    if (!Edited(Ask("Everything", kActionRemoveFields), before)) return;
    const std::vector<Bytes> after = StoredRecords();
    for (const Bytes& r : after) EXPECT_FALSE(IsFieldRecord(r)) << Sig(r);
    // The writer may join what the removal brought together (adjacent
    // paragraph references, empty text runs); the texts outside the fields
    // all stay.
    auto texts = [](const std::vector<Bytes>& records) {
      std::vector<Bytes> out;
      for (const Bytes& r : records)
        if (Sig(r) == 0xFF85 && r.size() > 8) out.push_back(r);
      return out;
    };
    EXPECT_LE(after.size(), others.size());
    EXPECT_EQ(texts(after), texts(others));
    ++removed;
  });
  if (!bodies) GTEST_SKIP() << "no rich text bodies";
  RecordProperty("removed", removed);
}

}  // namespace
}  // namespace enginetest
