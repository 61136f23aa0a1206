// Interim definition of FreeChunkDefinitions (declared in
// session/small_services.h): remove this file once the session's small
// services, which define it the same way, are merged.
#include "richtext/chunkdef.h"
#include "session/small_services.h"

void FreeChunkDefinitions(chunkdef_info* first) {
  while (first) {
    chunkdef_info* next = first->next;
    delete[] first->qualifier_text;
    delete first;
    first = next;
  }
}
