// The collection's number properties: Count, MaxToAdd, SkipInitial,
// MaxDocs and EntriesProcessed.
#include <cstdio>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection_limits.h"
#include "format/script_member_codes.h"
#include "session/session.h"

namespace {

using namespace script_codes::collection;

// Reads and writes a collection's counters and limits by name, through one table that pairs each
// name with a pointer to the member. Both methods find the row without regard to ASCII case. A
// write then refuses read-only rows, turns the double into 32 bits, and has a new MaxToAdd checked
// against MaxDocs.
struct collection_property {
  const char* name;
  uint16_t id;
  bool read_only;
  uint32_t KavelCollection::*field;
};

constexpr collection_property kProperties[] = {
    {"Count", kPropCount, true, &KavelCollection::Count},
    {"MaxToAdd", kPropMaxToAdd, false, &KavelCollection::MaxToAdd},
    {"SkipInitial", kPropSkipInitial, false, &KavelCollection::SkipInitial},
    {"MaxDocs", kPropMaxDocs, false, &KavelCollection::MaxDocs},
    {"EntriesProcessed", kPropEntriesProcessed, true, &KavelCollection::EntriesProcessed},
};

const collection_property* FindProperty(const char* name) {
  if (!name) return nullptr;
  for (const collection_property& row : kProperties)
    if (CompareAsciiNoCase(row.name, name) == 0) return &row;
  return nullptr;
}

// A double as the 32-bit whole number the fields hold: truncated toward
// zero, negative values wrapping as unsigned.
uint32_t WholeNumber(double value) {
  // NaN alone differs from itself; converting it to an integer would be undefined.
  if (!(value == value)) return 0;
  // Bounds the value before the cast, so it fits int64_t.
  if (value >= 4294967296.0 || value <= -2147483649.0) return 0xFFFFFFFFu;
  // Going through int64_t keeps negatives defined: -2.7 becomes -2, then 0xFFFFFFFE.
  return static_cast<uint32_t>(static_cast<int64_t>(value));
}

}  // namespace

double KavelCollection::GetPropertyNumber(const char* name) {
  return Guarded(this, [&]() -> double {
    const collection_property* row = FindProperty(name);
    // An unknown name reads as 0.0, just like a field holding zero.
    return row ? static_cast<double>(this->*(row->field)) : 0.0;
  }, 0);
}

uint16_t KavelCollection::SetPropertyNumber(const char* name, double value) {
  return Guarded(this, [&]() -> uint16_t {
    const collection_property* row = FindProperty(name);
    // An unknown name changes nothing and returns 0, as a successful write does.
    if (!row) return 0;
    if (row->read_only) {
      snprintf(Session->ReturnArea, kReturnAreaSize, "%s: Unable to set read-only property '%s'",
               Session->ProductName, row->name);
      ShowStatusMessage(Session->ReturnArea);
      return kStatusReadOnlyProperty;
    }
    this->*(row->field) = WholeNumber(value);
    if (row->id == kPropMaxToAdd) ApplyMaxDocsLimit(this);
    return 0;
  });
}
