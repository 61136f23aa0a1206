// Profile documents: one document per profile name (and user name) that
// holds settings; no view, search or note scan ever shows it.
//
// Layout: a document with NOTE_FLAG_PROFILE in its note flags, the text item
// "$ProfileName" (the name as first given) and "$ProfileUser" (the user
// name, "" for none). Names and user names compare without regard to case.
#pragma once
#include "platform/types.h"

namespace plat {

// Opens the profile document of that name and user (user nullptr or
// length 0: none). With `create`, a missing one is made in memory (stored
// by NoteUpdate); without it ERR_NOTE_NOT_FOUND.
[[nodiscard]] STATUS ProfileOpen(DBHANDLE db, const char* name, uint16_t name_length, const char* user,
                   uint16_t user_length, bool create, NOTEHANDLE* note);
// Deletes it; ERR_NOTE_NOT_FOUND when there is none.
[[nodiscard]] STATUS ProfileDelete(DBHANDLE db, const char* name, uint16_t name_length, const char* user,
                     uint16_t user_length);
// A field of the profile as text (ItemConvertToText, lists joined by
// `separator`), cut to size - 1 bytes; ERR_NOTE_NOT_FOUND without the
// profile, ERR_ITEM_NOT_FOUND without the field.
[[nodiscard]] STATUS ProfileGetFieldText(DBHANDLE db, const char* name, uint16_t name_length, const char* user,
                           uint16_t user_length, const char* field, const char* separator,
                           char* text, uint32_t size, uint32_t* length);

}  // namespace plat
