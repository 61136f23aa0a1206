// The rich text item object: construction, destruction, dropping the
// connection, and defining chunks and fonts on it.
#include "KavelRTItem.h"

#include <new>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "platform/database.h"
#include "platform/note.h"
#include "richtext/engine/engine.h"
#include "rtitem/connection.h"
#include "rtitem/item_texts.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

bool Borrowed(const KavelRTItem* item) { return item->Backend && item->Backend->BorrowedHandles; }

// The fields are read and written by value: several lie at offsets of the
// host's layout that their type does not align to.
void FreeTextProperties(KavelRTItem* item) {
  const auto free_text = [](char* text) {
    FreeItemText(text);
    return text;
  };
  item->ActionHotspotFont = free_text(item->ActionHotspotFont);
  item->URLFont = free_text(item->URLFont);
  item->HyperlinkFont = free_text(item->HyperlinkFont);
  item->HighlightFont = free_text(item->HighlightFont);
  item->PermanentPenFont = free_text(item->PermanentPenFont);
  item->PopUpFont = free_text(item->PopUpFont);
  item->ImportExportFile = free_text(item->ImportExportFile);
}

// Deletes the chunks of the session's list that belong to the item.
void DeleteChunksOf(KavelRTItem* item) {
  if (!item->Session) return;
  KavelRTChunk* chunk = item->Session->LiveChunks;
  while (chunk) {
    KavelRTChunk* next = chunk->Next;
    if (chunk->Item == item) delete chunk;
    chunk = next;
  }
}

// The default chunk stays the item's, detached and without its definition.
void DetachDefaultChunk(KavelRTChunk* chunk) {
  if (!chunk || !chunk->Item) return;
  chunk->Item = nullptr;
  FreeChunkDefinitions(chunk->Context->Levels);
  chunk->Context->Levels = nullptr;
  FreeItemText(chunk->Context->TraceText);
  FreeItemText(chunk->Definition);
  FreeItemText(chunk->UnzoomedDefinition);
  for (char*& text : chunk->EventRetString) FreeItemText(text);
}

}  // namespace

// Closes the note and the database unless they belong to the caller.
void CloseHandles(KavelRTItem* item) {
  const bool borrowed = Borrowed(item);
  const bool database_lent = borrowed || (item->Backend && item->Backend->BorrowedDatabase);
  if (item->Handle && !borrowed) plat::NoteClose(item->Handle);
  item->Handle = 0;
  if (item->DatabaseHandle && !database_lent) plat::DbClose(item->DatabaseHandle);
  item->DatabaseHandle = 0;
  if (item->Backend) item->Backend->BorrowedDatabase = 0;
}

// Every item of the session that borrowed this item's note drops its
// connection before the note is closed.
void DisconnectBorrowers(KavelRTItem* owner) {
  if (!owner->Session) return;
  for (KavelRTItem* other = owner->Session->LiveItems; other; other = other->Next) {
    if (other != owner && Borrowed(other) && other->Handle == owner->Handle &&
        other->DatabaseHandle == owner->DatabaseHandle)
      other->CleanupTraces();
  }
}

KavelRTItem::KavelRTItem(RAZAviZiredod* session) : Session(session) {
  ActionHotspotFont = SharedDefault(kDefaultActionFont);
  AutoDecrypt = 1;
  CacheLinkMatching = 1;
  ImportNativeImages = 1;
  URLFont = SharedDefault(kDefaultBlueUnderline);
  HyperlinkFont = SharedDefault(kDefaultBlueUnderline);
  HighlightFont = SharedDefault(kDefaultHighlightFont);
  PermanentPenFont = SharedDefault(kDefaultBlueBold);
  PopUpFont = SharedDefault(kDefaultPopUpFont);
  ImportExportFile = SharedDefault(kDefaultImportExportFile);
  SuppressMessages = 1;
  DefaultFont[0] = 10;  // point size
  DefaultFont[3] = 1;   // face
  DefaultTableWidth = 8640;
  CreateItemBackend(this);
  SetMessageSuppression(Session, SuppressMessages);
  if (Backend) SetClientPreference(Session, Backend->client_preference);
  if (Session) Session->AddToRTITEMList(this);
}

KavelRTItem::~KavelRTItem() {
  FreeItemText(Server);
  FreeItemText(FilePath);
  FreeItemText(FieldName);
  if (Backend) {
    ReleaseItemWorkingState(this);
    ResetFaceTable(Backend);
  }
  FreeTextProperties(this);
  if (Handle && !Borrowed(this)) DisconnectBorrowers(this);
  CloseHandles(this);
  if (KavelRTChunk* chunk = Everything) {
    Everything = nullptr;
    delete chunk;
  }
  DeleteChunksOf(this);
  ReleaseItemBackend(this);
  EvalNoteHandle = 0;
  if (Session) Session->RemoveFromRTITEMList(this);
}

void KavelRTItem::CleanupTraces() {
  Guarded(this, [&] {
    IsConnected = 0;
    FreeItemText(Server);
    FreeItemText(FilePath);
    ReleaseItemWorkingState(this);
    FreeItemText(FieldName);
    // Items that borrowed this item's own note let go of it before it closes.
    if (Handle && !Borrowed(this)) DisconnectBorrowers(this);
    CloseHandles(this);
    DetachDefaultChunk(Everything);
    DeleteChunksOf(this);
  });
}

KavelRTChunk* KavelRTItem::DefineChunk(const char* definition) {
  return Guarded(this, [&]() -> KavelRTChunk* {
    if (!IsConnected) return nullptr;
    auto* chunk = new (std::nothrow) KavelRTChunk(Session, this);
    if (!chunk) return nullptr;
    if (chunk->DefineChunk(nullptr, definition)) return chunk;
    delete chunk;
    return nullptr;
  }, nullptr);
}

uint8_t KavelRTItem::DefineFont(const char* face_name) {
  return Guarded(this, [&]() -> uint8_t {
    return IsConnected ? AddToFontTable(face_name, 0) : 0;
  }, 0);
}

uint16_t KavelRTItem::GetContainerType() {
  return Guarded(this, [&]() -> uint16_t {
    return Backend ? Backend->container_type : 0;
  }, 0);
}
