// The session's message-suppression switch. Each item of the session sets
// it from its SuppressMessages property, the last writer winning; sessions
// on other threads keep their own.
#include "session/messages.h"

#include "RAZAviZiredod.h"
#include "session/globals.h"

void SetMessageSuppression(RAZAviZiredod* session, int on) {
  if (session && session->Globals) session->Globals->messages_suppressed = on ? 1 : 0;
}

int MessagesSuppressed(const RAZAviZiredod* session) {
  return session && session->Globals ? session->Globals->messages_suppressed : 0;
}
