// The record store's trace level, kept in the session.
#include "richtext/records/trace.h"

#include "RAZAviZiredod.h"
#include "session/session.h"

void RefreshRecordStoreDebugLevel(RAZAviZiredod* session) {
  if (session && session->Globals) session->Globals->record_trace_level = GetDebugLevel(session);
}

uint16_t RecordStoreDebugLevel(const RAZAviZiredod* session) {
  return session && session->Globals ? session->Globals->record_trace_level : 0;
}
