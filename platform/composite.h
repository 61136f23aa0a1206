// Walks over composite (rich text) values record by record. Records are in
// canonical layout; each begins with a header in byte, word or long form, and
// a record of odd length is followed by one pad byte.
#pragma once
#include "platform/types.h"

namespace plat {

using RecordCallback = STATUS (*)(void* ctx, const char* record, uint16_t signature,
                                  uint32_t length);

// Reads one record header; false when fewer bytes remain than a header needs.
bool ReadRecordHeaderRaw(const char* p, uint32_t avail, uint16_t* signature, uint32_t* length,
                         uint32_t* header_size);

// Records of a value that begins after its type word. A record that runs past
// the end gives ERR_CORRUPT_VALUE; a nonzero callback return stops the walk
// and is returned.
STATUS CompositeEnumerate(const void* records, uint32_t length, RecordCallback cb, void* ctx);
// Every item of the name, in order (each value's type word must be TYPE_COMPOSITE).
STATUS CompositeEnumerateItems(NOTEHANDLE note, const char* name, RecordCallback cb, void* ctx);
// A CD-record file: a type word (TYPE_COMPOSITE) followed by records.
STATUS CompositeEnumerateFile(const char* path, RecordCallback cb, void* ctx);

}  // namespace plat
