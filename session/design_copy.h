// An unsaved copy of a design note under a new originator ID and a free name.
#pragma once
#include "platform/types.h"

class RAZAviZiredod;

inline constexpr uint16_t kDesignNameMax = 63;
inline constexpr uint16_t kFreeNameCandidates = 9999;

// Duplicates `source` in memory (the source is closed in every case) and
// hands the copy to *copy: a new originator ID and note ID 0 (so it is stored
// as a new note), "$TITLE" and "$$ScriptName" set to the copy name or, unless
// the session's current options ask for "DesignToHTML=", to the first of
// copy_name, copy_name1 ... copy_name9998 (each cut to 63 characters) that no
// class-4 design note with `pattern` has, and "$Flags" marked for the web or
// the client. When no new originator ID can be issued or every candidate name
// is taken, the copy is closed, *copy is 0 and the failure is returned
// (ERR_EXISTS for the names).
[[nodiscard]] plat::STATUS CopyDesignNote(RAZAviZiredod* session, plat::DBHANDLE db, plat::NOTEHANDLE source,
                            const char* pattern, const char* copy_name, plat::NOTEHANDLE* copy);

// The outcome of bringing a source's design note over a destination's.
struct DesignReplacement {
  plat::STATUS status;   // 0, or the failing step's status
  bool copy_failed;      // the copy failed (else, with a status, the deletion)
};
// Copies the note `source_id` into the destination over its note `dest_id`.
// The copy comes first, so a copy that fails leaves the destination's note
// as it was; the old note is deleted only when the copy landed as another
// note (a copy of the same universal ID takes its place itself); when that
// deletion fails, the copy is deleted again and the deletion's status
// returned, so the destination keeps its own note alone. The IDs
// are those DbCopyNote checks (nullptr: not checked).
[[nodiscard]] DesignReplacement ReplaceDesignNote(plat::DBHANDLE source_db, const plat::TIMEDATE* source_replica_id,
                                                  plat::NOTEID source_id, plat::DBHANDLE dest_db,
                                                  const plat::TIMEDATE* dest_db_id,
                                                  const plat::TIMEDATE* dest_replica_id, plat::NOTEID dest_id);
