// An image resource's "$ImageData" records, loaded through the registered
// hook.
#include "session/image_resource.h"

#include "format/record_signatures.h"
#include "platform/note.h"
#include "richtext/cdrecord/cdrecord.h"
#include "session/hook_slot.h"
#include "session/notes_lookup.h"

namespace {

constinit HookSlot<ImageRecordsHook> g_image_records;

}  // namespace

void RegisterImageRecordsHook(const ImageRecordsHook* hook) { g_image_records.Register(hook); }

ImageResource::ImageResource(RAZAviZiredod* session, plat::DBHANDLE db, const char* name)
    : session_(session) {
  if (!name || !*name) return;
  plat::NOTEID id = 0;
  // A nonzero status ends the construction with note, hook and list still empty, so ImageHeader
  // answers null and the destructor has nothing to free.
  if (LookUpDesignByName(db, plat::NOTE_CLASS_FORM, "+i", name, &id)) return;
  Load(db, id);
}

ImageResource::ImageResource(RAZAviZiredod* session, plat::DBHANDLE db, plat::NOTEID id)
    : session_(session) {
  Load(db, id);
}

void ImageResource::Load(plat::DBHANDLE db, plat::NOTEID id) {
  // Kept in the object so that the destructor releases the list through the same table that loaded
  // it, even if another has been registered since.
  hook_ = g_image_records.Get();
  if (!hook_) return;
  if (plat::NoteOpen(db, id, 0, &note_)) return;
  list_ = hook_->load(session_, note_, "$ImageData", &holder_);
}

ImageResource::~ImageResource() {
  // The holder is tested too, since a load that returns no list may still have set it. The release
  // runs while the note it loaded from is still open.
  if (hook_ && (list_ || holder_)) hook_->release(session_, list_, holder_);
  if (note_) plat::NoteClose(note_);
}

cdrecord_info* ImageResource::ImageHeader() const {
  for (cdrecord_info* n = list_ ? list_->first_record : nullptr; n; n = n->next) {
    if (n->record_type == kSigImageHeader) return n;
  }
  return nullptr;
}
