// A database's default form, the local database of a replica ID, and the
// memory handles an operation collected.
#include "session/notes_lookup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "format/statuses.h"
#include "session/value_text.h"

namespace {

constexpr uint16_t kDefaultFormQuery = plat::NOTE_CLASS_FORM | plat::NOTE_CLASS_DEFAULT;
constexpr size_t kReplicaPathSize = 256;

}  // namespace

[[nodiscard]] plat::STATUS CloseActionHandles(actionhandles_info* handles, uint16_t first) {
  if (!handles) return 0;
  // The count is capped at the table's 125 places, so a larger value cannot lead the loop past its
  // end.
  const uint16_t count = handles->count < kActionHandleMax ? handles->count : kActionHandleMax;
  // Handles below `first` are left alone, yet the count becomes 0 below, so they are no longer
  // tracked here. With 5 handles and `first` 2, entries 2 to 4 are freed, and 0 and 1 remain the
  // caller's to free.
  for (uint16_t i = first; i < count; ++i) {
    if (handles->handles[i]) plat::MemFree(handles->handles[i]);
    // Cleared entries keep a second call from freeing the same handle again.
    handles->handles[i] = 0;
  }
  handles->count = 0;
  if (handles->locked_handle) {
    plat::MemUnlock(handles->locked_handle);
    plat::MemFree(handles->locked_handle);
    handles->locked_handle = 0;
  }
  return 0;
}

[[nodiscard]] plat::STATUS GetDefaultFormName(plat::DBHANDLE db, char* text) {
  if (!db || !text) return kStatusBadInput;
  // Emptied before the look-ups, so a failure there leaves an empty name and not old contents.
  text[0] = '\0';
  plat::NOTEID form_id = 0;
  plat::STATUS status = plat::DbGetSpecialNoteID(db, kDefaultFormQuery, &form_id);
  if (status) return status;
  plat::NOTEHANDLE form = 0;
  status = plat::NoteOpen(db, form_id, 0, &form);
  if (status) return status;
  // Cut between two characters to what the text holds, then at the first comma.
  const std::string title = ItemTextWhole(form, "$TITLE", kFormNameSize - 1, ",");
  // Without a comma, find returns npos, the largest size, and the whole title is taken.
  // "Main,Alias" gives 4, hence "Main".
  const size_t length = std::min(title.size(), title.find(','));
  std::memcpy(text, title.data(), length);
  text[length] = '\0';
  plat::NoteClose(form);
  return 0;
}

[[nodiscard]] plat::STATUS GetDatabaseDefaultForm(RAZAviZiredod* session, const char* server,
                                    const char* path, char* text) {
  if (!path || !*path || !text) return kStatusBadInput;
  plat::DBHANDLE db = 0;
  plat::STATUS status = OpenDatabaseByName(session, server, path, &db);
  if (status) return status;
  status = GetDefaultFormName(db, text);
  // The database is closed whether or not the name was found; the look-up's status is the one
  // returned.
  plat::DbClose(db);
  return status;
}

[[nodiscard]] plat::STATUS GetDatabasePathForReplica(RAZAviZiredod* session, const plat::TIMEDATE* replica_id,
                                       char* path) {
  if (!session || !replica_id || !path) return kStatusBadInput;
  const std::string directory = plat::DataDirectory();
  const plat::STATUS status = plat::DbLocateByReplicaID(directory.c_str(), *replica_id, path, kReplicaPathSize);
  if (status) {
    // `path` is filled on failure too, so only the status tells a found database from a made-up
    // name. Innards[1] comes first, each half padded to eight digits: 0x85256A0B and 0x1F give
    // "__85256A0B0000001F.nsf".
    std::snprintf(path, kReplicaPathSize, "__%08X%08X.nsf", unsigned(replica_id->Innards[1]),
                  unsigned(replica_id->Innards[0]));
  }
  return status;
}
