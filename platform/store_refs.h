// Response references kept beside the notes (internal to the platform).
#pragma once
#include <vector>

#include "platform/types.h"

namespace plat::store {

struct Database;
struct Note;

// The UNID a response names first in its "$REF" item (a 16-bit count, then
// UNIDs); false for a note without one.
bool ParentOfNote(const Note& note, UNIVERSALNOTEID* parent);

// Inside NoteUpdate's transaction: records the parent of a response under
// `id`, or forgets an earlier one.
[[nodiscard]] STATUS StoreNoteRefs(Database& db, const Note& note, NOTEID id);

// The note IDs of the direct responses of the note with this UNID, in note
// ID order.
[[nodiscard]] STATUS ResponsesOf(Database& db, const UNIVERSALNOTEID& parent, std::vector<NOTEID>* ids);

}  // namespace plat::store
