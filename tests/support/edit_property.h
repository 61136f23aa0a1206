// The property every edit through the exported classes keeps on any stored
// body, real or damaged: after the edit and Save the note's stored value is
// byte for byte what it was, or it loads whole and holds the new text once
// more than before (as often as before when the chunk has no target: such an
// edit succeeds and may store the same records again). A failed edit always
// leaves it as it was. Shared by the
// seeded property test and the fuzz entry point of the same name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/cd_records.h"
#include "tests/support/test_database.h"

namespace testsupport {

enum class PropertyEdit : uint8_t {
  kAppendToEverything,  // AppendText on "Everything"
  kAppendToFirstText,   // AppendText on "Text 1"
  kAppendToFirstCell,   // AppendText on "Table 1; Row 1; Column 1"
  kInsertAtEverything,  // InsertText on "Everything"
  kAppendParagraph,     // AppendParagraph on "Everything" (no text: loading whole is enough)
  kCount,
};
const char* PropertyEditName(PropertyEdit edit);

// The text the edits add.
inline constexpr std::string_view kPropertyText = "tarno property text";

struct PropertyOutcome {
  std::string violation;  // "" when the property holds
  uint16_t status = 0;    // the edit's status (0 success)
  bool changed = false;   // the stored value changed
};

// Stores `values` (the composite values of "Body", after their type words)
// as a new document of `db`, runs the edit from a new session, saves, reads
// the note afresh and checks the property. The document is deleted again.
PropertyOutcome CheckEditProperty(TestDatabase& db, const std::vector<Bytes>& values, PropertyEdit edit);

// The body split into `count` values at record boundaries (fewer when it
// has fewer records; bytes after the last readable record go to the last).
std::vector<Bytes> SplitAtRecords(const Bytes& records, size_t count);

}  // namespace testsupport
