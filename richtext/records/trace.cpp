// The record store's cached trace level.
#include "richtext/records/trace.h"

namespace record_store_trace {
uint16_t debug_level = 0;
}

void RefreshRecordStoreDebugLevel(RAZAviZiredod* session) {
  record_store_trace::debug_level = GetDebugLevel(session);
}
