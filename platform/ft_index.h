// The full-text index of a database (internal to the platform).
//
// The index is made on demand (FTIndex, or the first search) and from then
// on kept by NoteUpdate and NoteDelete inside their own transactions, so it
// never disagrees with the notes. It covers documents (no profiles): one row
// per item name of a document, holding the UTF-8 text of every text, text
// list and rich text item of that name (entries, items and paragraphs
// separated by line feeds). Items whose names begin with "$" are left out.
//
//   ft_fields(id, note_id, field)   field: the item name in lower case
//   ft_text(text)                   an FTS5 table (unicode61 tokenizer,
//                                   diacritics removed); rowid = ft_fields.id
#pragma once
#include "platform/types.h"

namespace plat {

// Frees the searches that last searched this database (DbClose calls it).
void FtFreeSearchesOf(DBHANDLE db);

namespace store {

struct Database;
struct Note;

bool FtIndexExists(Database& db);
// Makes the index (or makes it again) over every document, in one
// transaction; *documents receives the number indexed.
[[nodiscard]] STATUS FtBuildIndex(Database& db, uint32_t* documents);
// Drops the index.
[[nodiscard]] STATUS FtDropIndex(Database& db);
// Inside a note's transaction: replaces the note's rows (nothing when there
// is no index).
[[nodiscard]] STATUS FtIndexNote(Database& db, const Note& note, NOTEID id);
[[nodiscard]] STATUS FtForgetNote(Database& db, NOTEID id);

}  // namespace store
}  // namespace plat
