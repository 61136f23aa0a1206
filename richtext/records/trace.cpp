// The record store's cached trace level.
#include "richtext/records/trace.h"

namespace {
uint16_t g_debug_level = 0;
}

void RefreshRecordStoreDebugLevel(RAZAviZiredod* session) {
  g_debug_level = GetDebugLevel(session);
}

uint16_t RecordStoreDebugLevel() { return g_debug_level; }
