// The record store's cached trace level.
#include "richtext/records/trace.h"

namespace record_store_trace {
std::atomic<uint16_t> debug_level{0};
}

void RefreshRecordStoreDebugLevel(RAZAviZiredod* session) {
  record_store_trace::debug_level.store(GetDebugLevel(session), std::memory_order_relaxed);
}
