// Trace lines of the record store: written to the log only when the
// session's trace level is above the level given with the line. The level is
// read from the environment when a load starts and kept in the session until
// its next load.
#pragma once
#include <cstdint>

#include "session/session.h"

class RAZAviZiredod;

void RefreshRecordStoreDebugLevel(RAZAviZiredod* session);
// The level the session's last load read; 0 without a session.
uint16_t RecordStoreDebugLevel(const RAZAviZiredod* session);

#define TARNO_RECORDS_TRACE(session, above, ...)                          \
  do {                                                                     \
    if (RecordStoreDebugLevel(session) > (above)) LogText(0, __VA_ARGS__); \
  } while (0)
