// A MIME item rendered like rich text by the MIME export: its parts are
// converted into a rich text item of the same name on a copy of its note,
// which is closed unsaved afterwards.
#include <memory>

#include "KavelRTItem.h"
#include "export/export.h"
#include "export/mime_export.h"
#include "format/statuses.h"
#include "platform/note.h"

MimeItemAsRichText::~MimeItemAsRichText() {
  item_.reset();  // before the note it is bound to
  if (note_) (void)plat::NoteClose(note_);  // a copy never stored: closing only frees it
}

uint16_t MimeItemAsRichText::Convert(KavelRTItem* mime_item) {
  if (!mime_item || !mime_item->Session || !mime_item->Handle || !mime_item->FieldName) return kStatusBadInput;
  if (const plat::STATUS status = plat::NoteDuplicate(mime_item->Handle, &note_)) {
    note_ = 0;
    return static_cast<uint16_t>(status);
  }
  item_ = std::make_unique<KavelRTItem>(mime_item->Session);
  item_->SuppressMessages = mime_item->SuppressMessages;
  item_->EvalNoteHandle = mime_item->EvalNoteHandle;
  if (const uint16_t status = item_->ConnectMimeBackend(note_, mime_item->FieldName, 0, nullptr)) return status;
  if (const uint16_t status = item_->ConvertFromMIMEBackend(note_, mime_item->FieldName, nullptr, 0, nullptr, 0))
    return status;
  if (!item_->IsConnected) return kStatusWrongItemType;
  if (!LoadExportRecords(item_.get())) return kStatusOutOfMemory;
  if (!item_->Everything) item_->Everything = item_->DefineChunk("Everything");
  return item_->Everything ? 0 : kStatusOutOfMemory;
}
