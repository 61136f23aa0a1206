// Databases, notes and design notes reached by name.
#include "session/notes_lookup.h"

#include "session/statuses.h"

plat::STATUS GetDatabaseDefaultForm(RAZAviZiredod* session, const char* server,
                                    const char* path, char* text) {
  // not built yet: the database default-form look-up
  (void)session;
  (void)server;
  (void)path;
  if (text) text[0] = '\0';
  return kStatusBadInput;
}
