// The chunk object.
#include "KavelRTChunk.h"

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"

// not built yet: the chunk's definition, working context and methods; the
// chunk only registers itself and leaves its item and the session at its end.
KavelRTChunk::KavelRTChunk(RAZAviZiredod* session, KavelRTItem* item)
    : Session(session), Item(item), AccentSensitive(1), AppendFlag(1) {
  if (Session) Session->AddToRTCHUNKList(this);
}

KavelRTChunk::~KavelRTChunk() {
  if (Item && Item->Everything == this) Item->Everything = nullptr;
  if (Session) Session->RemoveFromRTCHUNKList(this);
}
