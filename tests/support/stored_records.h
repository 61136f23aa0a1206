// The records of a stored composite stream split one by one, with their
// signatures, for tests that compare what an edit left in a note.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"

namespace testsupport {

struct StoredRecord {
  uint16_t signature;
  Bytes bytes;  // the record without its pad byte
  // The text of a text record (0xFF85); empty for others.
  std::string Text() const;
  // The font ID bytes of a text record: face, attributes, colour, size.
  FontId Font() const;
};

std::vector<StoredRecord> SplitRecords(const Bytes& records);
// The records as a stream a test can store again.
CdStream StreamOf(const std::vector<StoredRecord>& records);

// Where `after` holds `before` with one run of records inserted: the index
// and count of the run; {npos, 0} when it does not.
struct InsertedRun {
  size_t index;
  size_t count;
};
inline constexpr size_t kNoRun = size_t(-1);
InsertedRun FindInsertedRun(const std::vector<StoredRecord>& before, const std::vector<StoredRecord>& after);

}  // namespace testsupport
