// The rich text item object.
#include "KavelRTItem.h"

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "rtitem/connection.h"
#include "rtitem/rtbackend.h"

// not built yet: the item's connection, properties and font table; the item
// registers itself, keeps its per-item state and deletes its chunks at its end.
KavelRTItem::KavelRTItem(RAZAviZiredod* session) {
  Session = session;
  CreateItemBackend(this);
  if (Session) Session->AddToRTITEMList(this);
}

KavelRTItem::~KavelRTItem() {
  FreeOwnedText(Server);
  FreeOwnedText(FilePath);
  FreeOwnedText(FieldName);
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
  ReleaseItemBackend(this);
}
