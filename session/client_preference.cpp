// The session's client preference. Each item of the session copies its own
// preference into it, the last writer winning; sessions on other threads
// keep their own.
#include "session/client_preference.h"

#include "RAZAviZiredod.h"
#include "session/globals.h"

void SetClientPreference(RAZAviZiredod* session, uint32_t preference) {
  if (session && session->Globals) session->Globals->client_preference = preference;
}

uint32_t ClientPreference(const RAZAviZiredod* session) {
  return session && session->Globals ? session->Globals->client_preference : kClientPreferenceNotes;
}
