// Attachment content kept in a database's objects table (internal).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace plat::store {

struct Database;
struct Note;

// The whole content of a stored object; ERR_ATTACHMENT when there is none.
STATUS ReadStoredObject(Database& db, NOTEID note_id, uint32_t object_id,
                        std::vector<uint8_t>* out);

// Hands a stored object to `piece` in pieces of at most `piece_size` bytes.
// ERR_ATTACHMENT when there is none, ERR_CORRUPT_VALUE when its size is not
// `expected_size`; a nonzero return of `piece` stops and is returned.
using ObjectPieceFn = STATUS (*)(void* ctx, const void* data, uint32_t len);
STATUS StreamStoredObject(Database& db, NOTEID note_id, uint32_t object_id, uint64_t expected_size,
                          uint32_t piece_size, ObjectPieceFn piece, void* ctx);

// Inside NoteUpdate's transaction: stores the objects the note's items refer
// to under `id` (new content, or content carried over from the note it was
// read as) and drops stored objects of `id` that no item refers to.
STATUS StoreNoteObjects(Database& db, const Note& note, NOTEID id);

}  // namespace plat::store
