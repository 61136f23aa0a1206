// Selecting the notes of a database by a selection formula or a view.
#pragma once
#include <cstdint>

#include "platform/types.h"

class RAZAviZiredod;

// A text beginning "SELECT " that holds '@' or '=' is a selection formula;
// anything else names a view, whose entries (of the category `key` when
// given, or the thread of `note_id` with the key "<Thread>") are taken. The
// note IDs go into a new ID table that the caller frees; with `keep_list`
// they are also kept in the session. 0 or the failing status.
plat::STATUS SelectNotesToIDTable(RAZAviZiredod* session, plat::DBHANDLE db, const char* selection,
                                  const char* key, const plat::NOTEID* note_id, plat::DHANDLE* id_table,
                                  int32_t keep_list);
