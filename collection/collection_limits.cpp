// The collection's document limits.
#include "collection/collection_limits.h"

#include <cstdio>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "session/session.h"

// Lowers MaxToAdd to the room left under MaxDocs, showing and logging a message; a collection
// already full gets the message only.
void ApplyMaxDocsLimit(KavelCollection* c) {
  // True for an empty collection or a sum that wraps: 5 + 0xFFFFFFFF gives 4.
  if (static_cast<uint32_t>(c->MaxToAdd + c->Count) <= c->MaxToAdd) return;
  char message[kMessageTextSize];
  if (c->Count >= c->MaxDocs) {
    snprintf(message, sizeof message, "Collection already has %ld documents set in MaxDocs property",
             static_cast<long>(c->MaxDocs));
  } else if (c->Count + c->MaxToAdd >= c->MaxDocs) {
    // Count 80, MaxDocs 100: 50 becomes 20.
    c->MaxToAdd = c->MaxDocs - c->Count;
    snprintf(message, sizeof message, "Adjusting MaxToAdd to %ld due to your MaxDocs limit of %ld",
             static_cast<long>(c->MaxToAdd), static_cast<long>(c->MaxDocs));
  } else {
    return;
  }
  ShowStatusMessage(message);
  LogText(0, "%s", message);
}
