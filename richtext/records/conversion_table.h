// Which platform structure describes the fixed part of each CD record.
#pragma once
#include <cstdint>

#include "richtext/records/record_signatures.h"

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
// Every row, for checks of the table itself.
const ConversionEntry* ConversionTableBegin();
const ConversionEntry* ConversionTableEnd();
