// Filing the document's note in a folder and taking it out again.
#include "KavelDatabase.h"
#include "KavelDocument.h"
#include "platform/idtable.h"
#include "platform/note.h"
#include "platform/view.h"
#include "session/session.h"

namespace {

using FolderCall = plat::STATUS (*)(plat::DBHANDLE, plat::NOTEID, plat::DHANDLE);

// Adding and removing share everything but the final call. The folder calls take a table of note
// IDs, so the document's single ID is wrapped in a table made for this one call.
[[nodiscard]] uint16_t ChangeFolder(KavelDocument* d, const char* folder, FolderCall call) {
  if (!folder || !*folder || !d->NoteHandle) return kStatusBadArgument;
  if (!d->Database || !d->Database->Handle) return kStatusBadArgument;
  const plat::DBHANDLE db = d->Database->Handle;
  plat::NOTEID folder_id = 0;
  // Every lookup failure is answered as kStatusBadArgument, so the caller cannot tell a missing
  // folder from a missing argument.
  if (LookUpDesignByName(db, plat::NOTE_CLASS_VIEW, nullptr, folder, &folder_id) != 0) return kStatusBadArgument;
  plat::DHANDLE table = 0;
  if (const plat::STATUS status = plat::IdCreate(&table)) return static_cast<uint16_t>(status);
  plat::NOTEID note_id = 0;
  (void)plat::NoteGetHeader(d->NoteHandle, plat::NOTE_ID, &note_id);  // a note not yet stored has ID 0, which the folder calls refuse
  plat::STATUS status = plat::IdInsert(table, note_id);
  // The call is skipped when the insert failed, but the table is destroyed either way; a return
  // added between its creation and its destruction would leak it.
  if (status == 0) status = call(db, folder_id, table);
  plat::IdDestroy(table);
  return static_cast<uint16_t>(status);
}

}  // namespace

uint16_t KavelDocument::AddToFolder(const char* folder) {
  return Guarded(this, [&]() -> uint16_t {
    return ChangeFolder(this, folder, plat::FolderDocAdd);
  });
}

uint16_t KavelDocument::RemoveFromFolder(const char* folder) {
  return Guarded(this, [&]() -> uint16_t {
    return ChangeFolder(this, folder, plat::FolderDocRemove);
  });
}
