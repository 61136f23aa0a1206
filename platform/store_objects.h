// Attachment content kept in a database's objects table (internal).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace plat::store {

struct Database;
struct Note;

// Where a stored object's content lies: the note's own copy in the objects
// table, else the database object of that ID (db_objects).
struct ObjectRow {
  const char* table = nullptr;
  int64_t rowid = 0;
  int64_t size = 0;
};
// The row of an object as note `note_id` sees it (0: database objects only);
// ERR_ATTACHMENT when there is none.
[[nodiscard]] STATUS FindObjectRow(Database& db, NOTEID note_id, uint32_t object_id, ObjectRow* row);
// Reads bytes [offset, offset + length) of a row; ERR_BAD_ARGUMENT when the
// range passes its end.
[[nodiscard]] STATUS ReadObjectRange(Database& db, const ObjectRow& row, int64_t offset, uint32_t length,
                       void* out);

// The whole content of a stored object (see FindObjectRow); ERR_ATTACHMENT
// when there is none.
[[nodiscard]] STATUS ReadStoredObject(Database& db, NOTEID note_id, uint32_t object_id,
                        std::vector<uint8_t>* out);

// Hands a stored object to `piece` in pieces of at most `piece_size` bytes.
// ERR_ATTACHMENT when there is none, ERR_CORRUPT_VALUE when its size is not
// `expected_size`; a nonzero return of `piece` stops and is returned.
using ObjectPieceFn = STATUS (*)(void* ctx, const void* data, uint32_t len);
[[nodiscard]] STATUS StreamStoredObject(Database& db, NOTEID note_id, uint32_t object_id, uint64_t expected_size,
                          uint32_t piece_size, ObjectPieceFn piece, void* ctx);

// Inside NoteUpdate's transaction: stores the objects the note's items refer
// to under `id` (new content, or content carried over from the note it was
// read as) and drops stored objects of `id` that no item refers to.
[[nodiscard]] STATUS StoreNoteObjects(Database& db, const Note& note, NOTEID id);

}  // namespace plat::store
