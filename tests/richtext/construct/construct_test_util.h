// Shared pieces of the construction tests: tables and sections made through
// the chunk's gateway, and reading the records they leave.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "richtext/construct/construct.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "tests/support/engine_fixture.h"

namespace constructtest {

using testsupport::Bytes;
using testsupport::CdStream;

// Reading the records a test leaves: signatures, little-endian words and
// texts at data offsets.
inline uint16_t Sig(const Bytes& r) {
  if (r.size() < 2) return 0;
  return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0];
}
inline uint16_t Word(const Bytes& r, size_t at) { return uint16_t(r.at(at) | r.at(at + 1) << 8); }
inline uint32_t Dword(const Bytes& r, size_t at) { return Word(r, at) | uint32_t(Word(r, at + 2)) << 16; }
inline int32_t Signed(const Bytes& r, size_t at) { return int32_t(Dword(r, at)); }
inline std::string Text(const Bytes& r, size_t at, size_t length) {
  return std::string(reinterpret_cast<const char*>(r.data()) + at, length);
}

inline std::vector<uint16_t> Signatures(const std::vector<Bytes>& records) {
  std::vector<uint16_t> out;
  for (const Bytes& r : records) out.push_back(Sig(r));
  return out;
}

// The first record of that signature at or after `from`; fails the test
// when there is none.
inline size_t Find(const std::vector<Bytes>& records, uint16_t signature, size_t from = 0) {
  for (size_t i = from; i < records.size(); ++i)
    if (Sig(records[i]) == signature) return i;
  ADD_FAILURE() << "no record " << signature;
  return records.size();
}

// The first record of that signature (null when none), and the records from
// it on (empty when none).
inline const Bytes* First(const std::vector<Bytes>& records, uint16_t signature) {
  for (const Bytes& r : records)
    if (Sig(r) == signature) return &r;
  return nullptr;
}
inline std::vector<Bytes> From(const std::vector<Bytes>& records, uint16_t signature) {
  for (size_t i = 0; i < records.size(); ++i)
    if (Sig(records[i]) == signature) return std::vector<Bytes>(records.begin() + long(i), records.end());
  return {};
}

inline size_t Count(const std::vector<Bytes>& records, uint16_t signature) {
  size_t n = 0;
  for (const Bytes& r : records) n += Sig(r) == signature;
  return n;
}

class GatewayTest : public enginetest::EngineTest {
 protected:
  ~GatewayTest() override {
    SetTableViewSwitch(0);
    SetTableHideFormulaSwitch(0);
    std::memset(session_.Globals->CellTexts, 0, sizeof session_.Globals->CellTexts);
    session_.Globals->GlobalProperties = nullptr;
  }

  // The table layout as the table methods set it: equal columns of the
  // table width, the column texts in their slots.
  void Layout(uint16_t columns, uint16_t table_width, const std::vector<std::string>& texts = {},
              bool automatic = false) {
    SessionGlobals* g = session_.Globals;
    g->table_width = table_width;
    for (int i = 0; i < kTableLayoutColumns; ++i) {
      SetTableColumn(g, i, i < columns ? uint16_t(table_width / columns) : 0, 0);
      g->CellTexts[i] = nullptr;
    }
    column_texts_ = texts;
    for (size_t i = 0; i < column_texts_.size(); ++i) g->CellTexts[i] = column_texts_[i].data();
    SetTableViewSwitch(automatic ? 1 : 0);
  }

  // A table appended at the end of the item through the gateway.
  [[nodiscard]] uint16_t AppendTable(uint16_t columns, uint16_t rows, const char* options, uint16_t code = 2359) {
    KavelRTChunk* chunk = Chunk("Everything");
    options_ = options ? options : "";
    chunk->AlterRichText(code, columns, rows, 0, 0, options ? options_.data() : nullptr, nullptr, nullptr,
                         nullptr);
    return chunk->Status;
  }

  // The records that follow the item's own first `skip` records.
  std::vector<Bytes> NewRecords(size_t skip) {
    std::vector<Bytes> all = StoredRecords();
    return std::vector<Bytes>(all.begin() + std::min(skip, all.size()), all.end());
  }

  std::vector<std::string> column_texts_;
  std::string options_;
};

}  // namespace constructtest
