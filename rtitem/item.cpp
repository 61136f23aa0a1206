// The rich text item object.
#include "KavelRTItem.h"

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"

// not built yet: the item's connection, properties and per-item state; the
// item only registers itself and deletes its chunks at its end.
KavelRTItem::KavelRTItem(RAZAviZiredod* session) {
  Session = session;
  if (Session) Session->AddToRTITEMList(this);
}

KavelRTItem::~KavelRTItem() {
  if (Everything) {
    KavelRTChunk* chunk = Everything;
    Everything = nullptr;
    delete chunk;
  }
  if (Session) {
    KavelRTChunk* chunk = Session->LiveChunks;
    while (chunk) {
      KavelRTChunk* next = chunk->Next;
      if (chunk->Item == this) delete chunk;
      chunk = next;
    }
    Session->RemoveFromRTITEMList(this);
  }
}
