// Trace lines of the record store: written to the log only when the debug
// level is above the level given with the line. The level is read from the
// environment when a load or a scan starts and kept until the next one.
#pragma once
#include <atomic>
#include <cstdint>

#include "session/session.h"

class RAZAviZiredod;

void RefreshRecordStoreDebugLevel(RAZAviZiredod* session);

namespace record_store_trace {
// Set by RefreshRecordStoreDebugLevel only; loads of any session read it.
extern std::atomic<uint16_t> debug_level;
}
// Read once per record by the loader: kept inline.
inline uint16_t RecordStoreDebugLevel() { return record_store_trace::debug_level.load(std::memory_order_relaxed); }

#define TARNO_RECORDS_TRACE(above, ...)                            \
  do {                                                              \
    if (RecordStoreDebugLevel() > (above)) LogText(0, __VA_ARGS__); \
  } while (0)
