// Trace lines of the record store: written to the log only when the debug
// level is above the level given with the line. The level is read from the
// environment when a load or a scan starts and kept until the next one.
#pragma once
#include <cstdint>

#include "session/session.h"

class RAZAviZiredod;

void RefreshRecordStoreDebugLevel(RAZAviZiredod* session);

namespace record_store_trace {
extern uint16_t debug_level;  // set by RefreshRecordStoreDebugLevel only
}
// Read once per record by the loader: kept inline.
inline uint16_t RecordStoreDebugLevel() { return record_store_trace::debug_level; }

#define TARNO_RECORDS_TRACE(above, ...)                            \
  do {                                                              \
    if (RecordStoreDebugLevel() > (above)) LogText(0, __VA_ARGS__); \
  } while (0)
