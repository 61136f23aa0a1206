// The document's rich text item and chunk.
#include <new>

#include "KavelDocument.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "collection/document_parts.h"
#include "session/session.h"

namespace {

constexpr char kEverything[] = "Everything";

bool Given(const char* text) { return text && *text; }

// Deletes the document's chunk unless the item owns it as its default.
void ForgetChunk(KavelDocument* d) {
  if (d->Chunk && (!d->Item || d->Chunk != d->Item->Everything)) delete d->Chunk;
  d->Chunk = nullptr;
}

}  // namespace

// Makes the named field the document's current item. An empty name only disconnects the present
// one and succeeds.
uint16_t KavelDocument::ConnectRTItem(const char* field_name, int create) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Given(field_name)) {
      DropDocumentItem(this);
      return 0;
    }
    // The handle is compared as well as the name: an item connected through another note handle
    // must not be reused for this note.
    if (Item && Item->Handle == NoteHandle && Item->FieldName && CompareAsciiNoCase(Item->FieldName, field_name) == 0)
      return 0;
    DropDocumentItem(this);
    auto* item = new (std::nothrow) KavelRTItem(Session);
    if (!item) return kStatusOutOfMemory;
    const uint16_t status = item->ConnectBackend(NoteHandle, field_name, create);
    if (status != 0 || !item->IsConnected) {
      // Takes the first nonzero of the connect status, the item's own status and kStatusBadInput,
      // so a failed connection never answers 0.
      uint16_t result = status ? status : item->Status;
      if (result == 0) result = kStatusBadInput;
      delete item;
      return result;
    }
    Item = item;
    Chunk = Item->DefineChunk(kEverything);
    return 0;
  });
}

uint16_t KavelDocument::DefineRTChunk(const char* definition) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Given(definition)) definition = kEverything;
    if (!Item) {
      // Without a current item the chunk is defined on "Body", connected with the create flag set.
      if (const uint16_t status = ConnectRTItem("Body", 1)) return status;
      if (!Item) return kStatusOutOfMemory;
    }
    ForgetChunk(this);
    if (CompareAsciiNoCase(definition, kEverything) != 0) {
      Chunk = Item->DefineChunk(definition);
    } else {
      // The default chunk is kept in the item and shared with Chunk, so asking for it again
      // defines no second one.
      if (!Item->Everything) Item->Everything = Item->DefineChunk(kEverything);
      Chunk = Item->Everything;
    }
    if (Chunk) return 0;
    return Item->Status ? Item->Status : static_cast<uint16_t>(kStatusBadArgument);
  });
}
