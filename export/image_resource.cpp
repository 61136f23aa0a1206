// An image resource's "$ImageData" records, loaded through a temporary item.
#include <cstring>
#include <new>

#include "KavelRTItem.h"
#include "export/export.h"
#include "platform/design.h"
#include "platform/note.h"
#include "richtext/records/records.h"
#include "session/session.h"

// Looks up an image resource by name, or takes its note id, and loads its records through an item
// that the object owns. A failed lookup, open or allocation ends the loading early without an
// error, and ImageHeader then finds no record. The record it returns lies in the object's own
// list, so it must not be used after the object is destroyed.
ImageResource::ImageResource(RAZAviZiredod* session, plat::DBHANDLE db, const char* name)
    : session_(session) {
  if (!name || !*name) return;
  plat::NOTEID id = 0;
  if (plat::DesignLookup(db, plat::NOTE_CLASS_FORM, "+i", name, uint16_t(std::strlen(name)), &id))
    return;
  Load(db, id);
}

ImageResource::ImageResource(RAZAviZiredod* session, plat::DBHANDLE db, plat::NOTEID id)
    : session_(session) {
  Load(db, id);
}

void ImageResource::Load(plat::DBHANDLE db, plat::NOTEID id) {
  if (plat::NoteOpen(db, id, 0, &note_)) return;
  item_ = new (std::nothrow) KavelRTItem(session_);
  if (item_) list_ = LoadRichTextRecords(item_, nullptr, 0, note_, "$ImageData");
}

ImageResource::~ImageResource() {
  // Records go before the list that holds them, then the item and the note they came through.
  if (list_) {
    FreeRecordList(session_, list_);
    TARNO_FREE(session_, list_);
  }
  delete item_;
  if (note_) plat::NoteClose(note_);
}

cdrecord_info* ImageResource::ImageHeader() const {
  for (cdrecord_info* n = list_ ? list_->first_record : nullptr; n; n = n->next) {
    if (n->record_type == kSigImageHeader) return n;
  }
  return nullptr;
}
