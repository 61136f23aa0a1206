// Which platform structure describes the fixed part of each CD record.
#pragma once
#include <cstdint>

#include "format/record_signatures.h"

struct ConversionEntry {
  uint16_t signature;       // as held in the record list
  uint16_t structure_type;  // the platform's structure-type number
  uint16_t host_size;       // fixed part in host layout; 0: no fixed size
};

// Signatures with special handling around their fixed part: the image
// extension (two words and four 32-bit values), the paragraph definition,
// the style name, and the resource records of the variable group.
inline constexpr uint16_t kStructureVariable = 631;  // the group of kSigResource

// The row of a signature, or null for a signature outside the table.
const ConversionEntry* FindConversion(uint16_t signature);

// Canonical sizes of the plain structures that records hold besides their
// fixed part.
inline constexpr uint16_t kStructWord = 0;          // a 16-bit value
inline constexpr uint16_t kStructDword = 1;         // a 32-bit value
inline constexpr uint16_t kStructHotlinkSmall = 15;
inline constexpr uint16_t kStructHotlinkData = 33;

// What converting the records of one signature takes, worked out once.
struct ConversionPlan {
  const ConversionEntry* entry;  // null: outside the table, records pass unchanged
  uint16_t canonical_fixed;      // the fixed part in canonical layout
  uint16_t word, dword, hotlink_small, hotlink_data;  // canonical sizes of those structures
  // Every structure the record may hold has the same bytes in both layouts
  // (this host is little-endian and the sizes agree): converting is a copy.
  bool copies;
};
// The plan of a signature. Signatures as the record list holds them (below
// 256, or 0xFF00 and above) are worked out on first use and kept.
ConversionPlan ConversionPlanFor(uint16_t signature);
// The plan's `copies`, for the loops that convert every record: a table of
// the 512 signatures the list holds, looked up inline.
const bool* ConversionCopiesTable();
bool ConversionCopiesOutsideTable(uint16_t signature);
inline bool ConversionCopies(uint16_t signature) {
  static const bool* const copies = ConversionCopiesTable();
  if (signature < 256) return copies[signature];
  if ((signature & 0xFF00) == 0xFF00) return copies[256 + (signature & 0xFF)];
  return ConversionCopiesOutsideTable(signature);
}
// Every row, for checks of the table itself.
const ConversionEntry* ConversionTableBegin();
const ConversionEntry* ConversionTableEnd();
