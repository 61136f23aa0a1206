// The collection object.
#include "KavelCollection.h"

#include "RAZAviZiredod.h"

// not built yet: the collection's databases, nodes, categories and export
// state; only the session link is kept.
KavelCollection::KavelCollection(RAZAviZiredod* session)
    : Status(0), Error(0), Session(session), Next(nullptr) {}

KavelCollection::~KavelCollection() {
  if (Session) Session->RemoveFromCOLLList(this);
}
