// Builders of fields, hotspots and links on any arguments: whatever status
// they answer, every record they write holds its own length, within what
// the writer passes, and a field definition's records fit their blocks.
// Shared by the seeded test of the normal run and the fuzz entry point.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_database.h"

namespace testsupport {

enum class BuilderKind : uint8_t {
  kField,      // texts: name, type, kind, three formulas, choices, description, properties, two event slots
  kHotspot,    // texts: code, properties, label; numbers: kind, run flags
  kNotesLink,  // texts: six slots, visible text; numbers: link kind, three lengths, wrap
  kUrlLink,    // texts: visible text, URL, lent options; numbers: two lengths, no-text flag
  kCount,
};
const char* BuilderKindName(BuilderKind kind);

struct BuilderInput {
  BuilderKind kind = BuilderKind::kField;
  std::vector<std::string> texts;
  std::vector<uint32_t> numbers;
};

struct BuilderOutcome {
  std::string violation;  // "" when the property holds
  uint16_t status = 0;
  size_t records = 0;     // records written
};

// Runs the builder on a new document of `db` (deleted again).
BuilderOutcome CheckBuilderRun(TestDatabase& db, const BuilderInput& input);

}  // namespace testsupport
