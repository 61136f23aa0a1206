// The database-wide object table and object IDs (internal).
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/note_internal.h"
#include "platform/types.h"

namespace plat::store {

struct Database;

// Creates the db_objects table and the 'last_object_id' counter when a file
// lacks them (run on every open).
[[nodiscard]] STATUS AddObjectTables(sqlite3* conn);

// The next object ID of the database (unique, never reused).
[[nodiscard]] STATUS AllocateObjectId(Database& db, uint32_t* object_id);

// A database object's row: its rowid (the object ID) and size; ERR_ATTACHMENT
// when there is none.
[[nodiscard]] STATUS FindDatabaseObject(Database& db, uint32_t object_id, int64_t* size);

// Content added to a note in memory, findable by its database file and ID
// until the note stores or drops it.
void RememberPendingObject(const std::string& file_path, uint32_t object_id,
                           const ObjectBytes& content);
ObjectBytes FindPendingObject(const std::string& file_path, uint32_t object_id);

// Inside NoteUpdate: the database objects that note `id` names and holds no
// copy of become the note's (a copy is made when another note has one
// already); the note's database objects that it no longer names are dropped.
[[nodiscard]] STATUS AdoptDatabaseObjects(Database& db, NOTEID id, const std::set<uint32_t>& referenced);

}  // namespace plat::store
