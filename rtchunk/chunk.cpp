// The chunk object: construction, registration with the session, release.
#include "KavelRTChunk.h"

#include <new>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/engine.h"
#include "richtext/model/model.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

// Creates and destroys chunks, each tied to a session and an item. The constructor enters the
// chunk in the session's list and the destructor takes it out again, after freeing the texts,
// definitions and sort keys it holds. A chunk whose context could not be allocated is still
// registered, so both steps work without one.
constexpr uint16_t kConstructionTraceLevel = 2;

void FreeSortKeys(RAZAviZiredod* session, ChunkContext* context) {
  if (context->SortKeyCount == 0) return;
  // Each key is freed before the array that holds the pointers.
  for (uint16_t i = 0; i < context->SortKeyCount && context->SortKeys; ++i)
    TARNO_FREE(session, context->SortKeys[i].key);
  TARNO_FREE(session, context->SortKeys);
  context->SortKeys = nullptr;
  context->SortKeyCount = 0;
}

}  // namespace

KavelRTChunk::KavelRTChunk(RAZAviZiredod* session, KavelRTItem* item)
    : Session(session), Item(item), AccentSensitive(1), AppendFlag(1) {
  if (GetDebugLevel(session) > kConstructionTraceLevel)
    LogText(0, "Inside new KavelRTChunk at %d in %s", __LINE__, __FILE__);
  // Without memory the chunk has no context: it defines nothing and every
  // request on it is refused.
  Context = new (std::nothrow) ChunkContext;
  if (Session) Session->AddToRTCHUNKList(this);
}

KavelRTChunk::~KavelRTChunk() {
  // Clears the item's pointer to this chunk, which would otherwise be left dangling.
  if (Item && Item->Everything == this) Item->Everything = nullptr;
  FreeItemText(Definition);
  FreeItemText(UnzoomedDefinition);
  for (char*& text : EventRetString) FreeItemText(text);
  if (Context) {
    FreeChunkDefinitions(Context->Levels);
    Context->Levels = nullptr;
    FreeItemText(Context->TraceText);
    FreeItemText(Context->ScriptText);
    FreeSortKeys(Session, Context);
    delete Context;
    Context = nullptr;
  }
  if (Session) Session->RemoveFromRTCHUNKList(this);
}
