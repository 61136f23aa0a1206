// Where a copy of the copy engine takes its records from: the source note
// and item that the action code names, found and prepared before the walk.
#pragma once
#include <cstdint>

#include "platform/types.h"

class KavelRTChunk;
struct rtaction_info;

struct CopySource {
  plat::DBHANDLE database;
  plat::NOTEHANDLE note;
  const char* item_name;
  int32_t close_note;   // a design note opened for this copy: closed at the end
  int32_t copies;       // the action code names a source (else nothing is copied)
};

// Prepares the copy for the action code: the source, the fonts merged into
// the target item, the record window, the paragraph-ID offset from the base
// and the copy's default paragraph definition (found_pab). 1028 without a
// chunk where one is needed; the status of a failed look-up or font merge
// (no note is then left open); else 0.
[[nodiscard]] plat::STATUS PrepareCopySource(KavelRTChunk* chunk, rtaction_info* context, uint16_t base, CopySource* source);

// The fresh default paragraph definition of a copy, written field by field
// into the 90-byte area; the bytes it does not name stay as they are.
void WriteFreshDefaultParagraph(uint8_t* pab);
