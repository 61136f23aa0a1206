// Connecting an item to a note the caller holds open, or to the note of
// another item.

#include <cstdlib>
#include <cstring>
#include <optional>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "richtext/engine/engine.h"
#include "rtitem/connection.h"
#include "rtitem/kept_items.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr char kEverything[] = "Everything";

// Binds the item to a note the caller holds, under a name and container
// type; not connected yet.
void BindBorrowed(KavelRTItem* item, plat::NOTEHANDLE note, const char* item_name,
                  uint16_t container_type) {
  const bool keep_owning = LeavePreviousConnection(item, note, item_name);
  item->Handle = note;
  BindToOpenNote(item, note);
  SetItemNameText(item, item_name);
  item->Backend->container_type = container_type;
  item->Backend->BorrowedHandles = keep_owning ? 0 : 1;
  item->IsConnected = 0;
}

// The item's status after a connect; the default chunk is defined when
// the item connected without a failure.
[[nodiscard]] uint16_t FinishBackendConnect(KavelRTItem* item) {
  if (item->Status) return item->Status;
  if (item->Error) return kStatusBadInput;
  if (!item->Everything) item->Everything = item->DefineChunk(kEverything);
  return 0;
}

bool IsDesignBodyName(const char* name) { return name && StartsWithNoCase(name, nullptr, "$Body"); }

// The item's default chunk, defined when there is none, attached to the
// item and standing for the whole item again; a default chunk without a
// definition stays detached.
void AttachDefaultChunk(KavelRTItem* item) {
  if (!item->Everything) item->Everything = item->DefineChunk(kEverything);
  KavelRTChunk* chunk = item->Everything;
  if (!chunk || !chunk->Context) return;
  chunk->Item = item;
  ChunkContext* context = chunk->Context;
  if (context->Levels && context->Levels->relation != CHUNK_REL_EVERYTHING) {
    FreeChunkDefinitions(context->Levels);
    uint32_t simple = 0;
    context->Levels = ParseChunkDefinition(item->Session, nullptr, kEverything, &simple);
    context->SimpleDefinition = simple;
  }
  if (!context->Levels) {
    chunk->Item = nullptr;
    return;
  }
  SetOwnedText(chunk->Definition, kEverything);
  chunk->LastLevelType = 0;
}

// The text of a text item could not be written into the rich text item
// made for it: the note gets the text item back and the item stays
// unconnected with the status of the failed write.
void TakeBackTextItem(KavelRTItem* item, KeptItems& kept, uint16_t status) {
  ReleaseRecordList(item->Session, item->Backend->records);
  (void)kept.PutBack();  // when even that fails the note keeps the blank item; the failure is reported below
  item->IsConnected = 0;
  item->Status = status;
}

}  // namespace

uint16_t KavelRTItem::ConnectBackend(uint32_t note_handle, const char* item_name, int create) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Backend) return kStatusOutOfMemory;
    BindBorrowed(this, note_handle, item_name, kContainerRichText);
    if (!FieldName) return FinishBackendConnect(this);
    uint16_t type = ConnectedItemType(this);
    if (type == 0) {
      if (create && CreateBlankRichTextItem() == 0) IsConnected = 1;
    } else if (type == plat::TYPE_COMPOSITE) {
      IsConnected = 1;
    } else if (type == plat::TYPE_MIME_PART) {
      if (ConvertFromMIMEBackend(Handle, FieldName, nullptr, 0, nullptr, 0) == kStatusTablesTooDeep) {
        Status = kStatusTablesTooDeep;
        return Status;
      }
      type = ConnectedItemType(this);
      if (type == plat::TYPE_COMPOSITE) IsConnected = 1;
    } else {
      ConnectBackendInternal(this, FieldName);
      return Status;
    }
    if (!IsConnected && type != 0) {
      char unid[kUNIDTextSize];
      ReportConnectProblem("Cannot connect to item of type %ld in note %s.  Not rich text!", long(type),
                           FormatNoteUNID(Handle, unid));
      Status = kStatusWrongItemType;
      return Status;
    }
    if (IsConnected) (void)InitialFontTable();  // unread, the faces stay as they were; the records are read
    return FinishBackendConnect(this);
  });
}

uint16_t KavelRTItem::CreateBackend(uint32_t note_handle, const char* item_name, int replace) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Backend) return kStatusOutOfMemory;
    BindBorrowed(this, note_handle, item_name, kContainerRichText);
    if (FieldName) {
      if (replace || ConnectedItemType(this) == 0) {
        if (const uint16_t status = CreateBlankRichTextItem()) return Status = status;
      }
      if (ConnectedItemType(this) != 0) {
        IsConnected = 1;
        (void)InitialFontTable();  // unread, the faces stay as they were
      }
    }
    return FinishBackendConnect(this);
  });
}

uint16_t KavelRTItem::ConnectMimeBackend(uint32_t note_handle, const char* item_name,
                                         int /*unused*/, const char* /*unused_options*/) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Backend) return kStatusOutOfMemory;
    BindBorrowed(this, note_handle, item_name, kContainerMime);
    const uint16_t type = ConnectedItemType(this);
    if (type == plat::TYPE_MIME_PART) {
      IsConnected = 1;
    } else if (type != 0) {
      ReportConnectProblem("Cannot connect to item of type %ld.  Not MIME!", long(type));
      Status = kStatusWrongItemType;
      return Status;
    }
    if (IsConnected) (void)InitialFontTable();  // unread, the faces stay as they were; the records are read
    if (Status) return Status;
    if (Error) return kStatusBadInput;
    // A default chunk of an earlier connection stays on the session's list
    // until the item goes.
    Everything = DefineChunk(kEverything);
    return 0;
  });
}

void KavelRTItem::ConnectBackendInternal(KavelRTItem* other, const char* item_name) {
  Guarded(this, [&] {
    ConnectBackendInternalExt(other, item_name, kContainerRichText);
  });
}

void KavelRTItem::ConnectBackendInternalExt(KavelRTItem* other, const char* item_name,
                                            uint16_t mode) {
  Guarded(this, [&] {
    if (!Backend) return;
    const bool known_mode = mode == kContainerRichText || mode == kContainerMime;
    const plat::NOTEHANDLE note = other ? other->Handle : 0;
    if (!note) {
      IsConnected = 0;
      Status = kStatusNoNote;
      return;
    }
    const bool keep_owning = LeavePreviousConnection(this, note, item_name);
    if (!known_mode) {
      IsConnected = 0;
      Status = kStatusBadInput;
    }
    Handle = note;
    BindToOpenNote(this, note);
    if (!FieldName || (item_name != FieldName && (!item_name || std::strcmp(FieldName, item_name) != 0)))
      SetOwnedText(FieldName, item_name);
    const bool image_data = FieldName && CompareAsciiNoCase(FieldName, "$ImageData") == 0;
    Backend->image_data = image_data;
    Backend->DesignNote = image_data || IsDesignBodyName(FieldName);
    Backend->container_type = mode;
    Backend->BorrowedHandles = keep_owning ? 0 : 1;
    IsConnected = 0;

    // The converted value's text: a block of its own, given back on every way out.
    struct ValueText {
      char* bytes = nullptr;
      uint32_t length = 0;
      ~ValueText() { std::free(bytes); }
    } text;
    std::optional<KeptItems> kept;
    const uint16_t type = ConnectedItemType(this);
    // An unknown mode treats a rich text item as under mode 3, a MIME item
    // as under mode 0.
    const bool as_mime = mode == kContainerMime || (!known_mode && type == plat::TYPE_COMPOSITE);
    if ((type == plat::TYPE_COMPOSITE && !as_mime) || (type == plat::TYPE_MIME_PART && as_mime)) {
      IsConnected = 1;
    } else if (type == plat::TYPE_MIME_PART) {
      (void)ConvertFromMIMEBackend(Handle, FieldName, nullptr, 0, nullptr, 0);  // whether it converted is read from the item's type below
      if (ConnectedItemType(this) == plat::TYPE_COMPOSITE) IsConnected = 1;
    } else if (type != 0 && mode == kContainerRichText) {
      // The item's value becomes the text of a new rich text item; the old
      // item stays when the new one cannot be written. Other modes never
      // write the text into the new item, so they leave the item alone.
      text.bytes = static_cast<char*>(std::malloc(kMaxItemTextOnConnect + 1));
      if (!text.bytes) {
        Status = kStatusOutOfMemory;
        return;
      }
      text.length = ReadItemValueText(this, text.bytes);
      // The value stays readable until the text stands in the new item.
      kept.emplace(Handle, FieldName);
      if (const plat::STATUS status = kept->status()) {
        Status = uint16_t(status);
        return;
      }
      if (const uint16_t status = CreateBlankRichTextItem()) {
        Status = status;
        return;
      }
      IsConnected = 1;
    }
    if (!IsConnected && type != 0) {
      ReportConnectProblem("Cannot connect to item of type %ld.  Not rich text", long(type));
      if (known_mode) Status = kStatusWrongItemType;  // an unknown mode keeps its own refusal
    }
    if (!IsConnected || mode != kContainerRichText) return;
    (void)InitialFontTable();  // unread, the faces stay as they were
    AttachDefaultChunk(this);
    if (!text.length) return;
    const uint16_t appended = Everything ? Everything->AppendText(text.bytes, uint16_t(text.length), nullptr)
                                         : uint16_t(kStatusOutOfMemory);
    if (appended) TakeBackTextItem(this, *kept, appended);
  });
}

void KavelRTItem::ReconnectBackendInternal() {
  Guarded(this, [&] {
    if (Everything) {
      KavelRTChunk* chunk = Everything;
      Everything = nullptr;
      delete chunk;
    }
    IsConnected = 0;
    if (ConnectedItemType(this) == 0 && CreateBlankRichTextItem() != 0) return;
    IsConnected = 1;
    (void)InitialFontTable();  // unread, the faces stay as they were
    AttachDefaultChunk(this);
  });
}
