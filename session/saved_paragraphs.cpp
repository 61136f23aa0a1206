// The growing list of saved paragraph definitions.
#include "session/saved_paragraphs.h"

#include <cassert>
#include <cstring>

#include "RAZAviZiredod.h"
#include "session/globals.h"
#include "session/pool.h"

namespace {

// Keeps an array of block pointers in the session's state block, with a count and a capacity.
// Appending first makes room, doubling a full array from 64 to 128 and so on, then stores the
// pointer. Clearing frees the blocks before the array that holds them.
constexpr uint32_t kFirstSavedCapacity = 64;

// Room for one more entry; false when the list cannot grow.
bool GrowSavedParagraphList(RAZAviZiredod* session, SessionGlobals* g) {
  if (g->saved_pab_count < g->saved_pab_capacity) return true;
  const uint32_t capacity = g->saved_pab_capacity ? g->saved_pab_capacity * 2 : kFirstSavedCapacity;
  // Doubling 2147483648 wraps to 0, which the first test catches; the second keeps the byte size
  // within 32 bits.
  if (capacity <= g->saved_pab_capacity || capacity > UINT32_MAX / sizeof(char*)) return false;
  auto* list = static_cast<char**>(TARNO_ALLOC(session, uint32_t(capacity * sizeof(char*)), 1));
  // The old array is still in place here, so a failed growth loses no entry.
  if (!list) return false;
  if (g->saved_pab_count) std::memcpy(list, g->saved_pabs, g->saved_pab_count * sizeof(char*));
  if (g->saved_pabs) TARNO_FREE(session, g->saved_pabs);
  g->saved_pabs = list;
  g->saved_pab_capacity = capacity;
  return true;
}

}  // namespace

int AppendSavedParagraph(RAZAviZiredod* session, char* copy) {
  SessionGlobals* g = session->Globals;
  assert(g && copy);
  if (g->saved_pab_count >= uint32_t(INT32_MAX) || !GrowSavedParagraphList(session, g)) return -1;
  g->saved_pabs[g->saved_pab_count] = copy;
  return int(g->saved_pab_count++);
}

void ClearSavedParagraphList(RAZAviZiredod* session) {
  SessionGlobals* g = session->Globals;
  if (!g) return;
  for (uint32_t i = 0; i < g->saved_pab_count; ++i) TARNO_FREE(session, g->saved_pabs[i]);
  if (g->saved_pabs) TARNO_FREE(session, g->saved_pabs);
  g->saved_pabs = nullptr;
  g->saved_pab_count = 0;
  g->saved_pab_capacity = 0;
}
