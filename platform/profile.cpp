// Profile documents (layout in profile.h).
#include "platform/profile.h"

#include <string>

#include "platform/item.h"
#include "platform/note.h"
#include "platform/note_internal.h"
#include "platform/status.h"
#include "platform/store_db.h"

namespace plat {
namespace {

using namespace store;

// A null pointer or zero length gives an empty string, so a profile without a user is looked up
// under the empty user name.
std::string Text(const char* text, uint16_t length) {
  return text && length ? std::string(text, length) : std::string();
}

// The text of a profile's item from the store.
std::string StoredText(Database& db, NOTEID id, const char* item) {
  // Item names match without regard to ASCII case, and only text items count. Without such an item
  // the result is empty, so a missing "$ProfileUser" compares as an empty user.
  Sql query(db, "SELECT value FROM items WHERE note_id = ?1 AND name = ?2 COLLATE NOCASE AND type = ?3");
  if (query.Int(1, id).Text(2, item).Int(3, TYPE_TEXT).Step() != SQLITE_ROW) return {};
  return std::string(query.ColumnBytes(0));
}

// Reads the two name items of each profile note in turn, so the cost grows with the number of
// profiles. If several match, the lowest note ID is taken.
[[nodiscard]] STATUS FindProfile(DBHANDLE db, const std::string& name, const std::string& user, NOTEID* found) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  // The IDs are collected first and the query ends with its scope, so it is no longer open while
  // StoredText runs its own queries.
  std::vector<NOTEID> ids;
  {
    Sql query(*database, "SELECT note_id FROM notes WHERE (flags & ?1) != 0 ORDER BY note_id");
    query.Int(1, NOTE_FLAG_PROFILE);
    int rc;
    while ((rc = query.Step()) == SQLITE_ROW) ids.push_back(static_cast<NOTEID>(query.ColumnInt(0)));
    // A loop ended by an error must not pass for a complete list, or ProfileOpen could create a
    // second profile.
    if (rc != SQLITE_DONE) return SqlStatus(rc);
  }
  for (NOTEID id : ids) {
    if (SameName(StoredText(*database, id, "$ProfileName"), name) &&
        SameName(StoredText(*database, id, "$ProfileUser"), user)) {
      *found = id;
      return NOERROR;
    }
  }
  return ERR_NOTE_NOT_FOUND;
}

// Sets the flag and the two items that FindProfile matches on. The user item is written even for
// an empty user. The casts to 16 bits lose nothing, as both strings were built from 16-bit
// lengths.
[[nodiscard]] STATUS CreateProfile(DBHANDLE db, const std::string& name, const std::string& user, NOTEHANDLE* note) {
  STATUS status = NoteCreate(db, note);
  if (status != NOERROR) return status;
  const uint16_t flags = NOTE_FLAG_PROFILE;
  // setting a header on a note just created cannot fail
  (void)NoteSetHeader(*note, NOTE_FLAGS, &flags);
  status = ItemSetText(*note, "$ProfileName", name.data(), static_cast<uint16_t>(name.size()));
  if (status == NOERROR)
    status = ItemSetText(*note, "$ProfileUser", user.data(), static_cast<uint16_t>(user.size()));
  // A half-made note is closed and the handle reset to 0, so the caller has nothing to release
  // after a failure.
  if (status != NOERROR) {
    NoteClose(*note);
    *note = 0;
  }
  return status;
}

}  // namespace

[[nodiscard]] STATUS ProfileOpen(DBHANDLE db, const char* name, uint16_t name_length, const char* user,
                   uint16_t user_length, bool create, NOTEHANDLE* note) {
  if (note == nullptr || name == nullptr || name_length == 0) return ERR_BAD_ARGUMENT;
  *note = 0;
  const std::string profile = Text(name, name_length), owner = Text(user, user_length);
  NOTEID id = 0;
  STATUS status = FindProfile(db, profile, owner, &id);
  if (status == NOERROR) return NoteOpen(db, id, OPEN_DEFAULT, note);
  // Creation follows only a search that finished without a match; a bad handle or a database error
  // is returned even when `create` is set.
  if (status != ERR_NOTE_NOT_FOUND || !create) return status;
  return CreateProfile(db, profile, owner, note);
}

[[nodiscard]] STATUS ProfileDelete(DBHANDLE db, const char* name, uint16_t name_length, const char* user,
                     uint16_t user_length) {
  if (name == nullptr || name_length == 0) return ERR_BAD_ARGUMENT;
  NOTEID id = 0;
  STATUS status = FindProfile(db, Text(name, name_length), Text(user, user_length), &id);
  if (status != NOERROR) return status;
  // Deletes by ID without opening the note; a missing profile has already returned
  // ERR_NOTE_NOT_FOUND.
  return NoteDelete(db, id);
}

[[nodiscard]] STATUS ProfileGetFieldText(DBHANDLE db, const char* name, uint16_t name_length, const char* user,
                           uint16_t user_length, const char* field, const char* separator,
                           char* text, uint32_t size, uint32_t* length) {
  // The outputs are emptied before anything can fail, so an error after the argument check leaves
  // an empty string and length 0.
  if (length) *length = 0;
  if (text == nullptr || size == 0 || field == nullptr) return ERR_BAD_ARGUMENT;
  text[0] = '\0';
  NOTEHANDLE note = 0;
  // Passing false for `create` keeps a read from making a profile.
  STATUS status = ProfileOpen(db, name, name_length, user, user_length, false, &note);
  if (status != NOERROR) return status;
  // Presence is asked separately because a length of 0 alone would not tell an empty field from an
  // absent one.
  const bool present = ItemIsPresent(note, field, static_cast<uint16_t>(std::string(field).size()));
  const uint32_t n = present ? ItemConvertToText(note, field, text, size, separator ? separator : ";") : 0;
  // Closed before the presence test returns, so both outcomes release the note.
  NoteClose(note);
  if (!present) return ERR_ITEM_NOT_FOUND;
  if (length) *length = n;
  return NOERROR;
}

}  // namespace plat
