// Record headers: reading and rewriting the fields every record starts with
// (the forms and byte helpers are in richtext/cdrecord/record_bytes.h).
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "richtext/cdrecord/cdrecord.h"

// Reads the header at `record`, of which `available` bytes may be read.
// 0 with length and signature; 546 for a zero length or signature, or a
// header cut off by the end of the bytes (outputs untouched); 265 with the
// length cut to 64,894 for a record longer than 65,405 bytes.
[[nodiscard]] plat::STATUS ReadRecordHeader(const void* record, uint32_t available, uint32_t* length,
                              uint16_t* signature);
// The same, writing the header's error traces to the log when trace_level
// (the loading session's) is above their levels.
[[nodiscard]] plat::STATUS ReadRecordHeaderTraced(const void* record, uint32_t available, uint32_t* length,
                                                  uint16_t* signature, uint16_t trace_level);
// Writes a new length into the header of a record, in the record's own form.
void WriteRecordHeaderLength(void* record, uint32_t length);
// The length field of a record header in its own form (0 when cut off).
uint32_t RecordHeaderLength(const void* record, uint32_t available);
