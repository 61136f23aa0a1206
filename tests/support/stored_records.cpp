#include "tests/support/stored_records.h"

#include "tests/support/fixtures.h"

namespace testsupport {

std::string StoredRecord::Text() const {
  if (signature != 0xFF85 || bytes.size() < 8) return {};
  return std::string(bytes.begin() + 8, bytes.end());
}

FontId StoredRecord::Font() const {
  FontId font;
  if (bytes.size() >= 8) font = {bytes[4], bytes[5], bytes[6], bytes[7]};
  return font;
}

std::vector<StoredRecord> SplitRecords(const Bytes& records) {
  std::vector<StoredRecord> out;
  for (const auto& [offset, length] : RecordSpans(records)) {
    const uint8_t* p = records.data() + offset;
    const uint16_t signature = p[1] == 0xFF ? uint16_t(p[0] | 0xFF00) : p[0];
    out.push_back({signature, Bytes(p, p + length)});
  }
  return out;
}

CdStream StreamOf(const std::vector<StoredRecord>& records) {
  CdStream stream;
  for (const StoredRecord& r : records) stream.Add(r.bytes);
  return stream;
}

InsertedRun FindInsertedRun(const std::vector<StoredRecord>& before, const std::vector<StoredRecord>& after) {
  if (after.size() < before.size()) return {kNoRun, 0};
  size_t head = 0;
  while (head < before.size() && before[head].bytes == after[head].bytes) ++head;
  const size_t count = after.size() - before.size();
  for (size_t i = head; i < before.size(); ++i)
    if (before[i].bytes != after[i + count].bytes) return {kNoRun, 0};
  return {head, count};
}

}  // namespace testsupport
