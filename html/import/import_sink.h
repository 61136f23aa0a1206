// The HTML import's record sink: while an import runs, the record writer
// hands every record to the import's own output list.
#pragma once
#include <cstdint>

#include "platform/types.h"

// Copies the record into a new node of the import's list (odd lengths get a
// zero pad byte), after its insertion point, else at the end: 0 or 263.
plat::STATUS AppendImportedRecord(const void* record, uint16_t signature, uint32_t length,
                                  void* import_context);

struct cdrecord_info;
// The record of the import's output list at which new records go: its
// insertion point, else its last record; null when the list is empty.
cdrecord_info* ImportAnchorRecord(void* import_context);
