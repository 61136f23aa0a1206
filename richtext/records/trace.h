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

// A trace line against a level already read: a load reads its session's
// level once and passes it to every record it reads.
#define TARNO_RECORDS_TRACE_AT(level, above, ...)  \
  do {                                             \
    if ((level) > (above)) LogText(0, __VA_ARGS__); \
  } while (0)

#define TARNO_RECORDS_TRACE(session, above, ...) \
  TARNO_RECORDS_TRACE_AT(RecordStoreDebugLevel(session), above, __VA_ARGS__)
