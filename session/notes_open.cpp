// Opening databases by server and path and notes by note ID, design name or
// universal ID; closing them again.
#include <cstdio>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "platform/database.h"
#include "platform/note.h"
#include "platform/status.h"
#include "session/design_copy.h"
#include "session/messages.h"
#include "session/notes_lookup.h"
#include "format/statuses.h"

namespace {

// Turns a server and path into an open database, and a note ID, design name or universal ID into
// an open note, returning handles the caller must close. A design name is first resolved to a note
// ID and then takes the same route as an ID given directly; a universal ID has its own open call.
// Both routes can decrypt a sealed note before handing it over. The combined openers close the
// database again when the note step fails, so the caller is never left with a database but no
// note. Statuses go back to the caller, while texts go through ShowStatusMessage.
constexpr size_t kNetPathSize = 257;
constexpr size_t kPlatformTextMax = 1024;

// Only the first character is tested, so a name that starts with a blank counts as no server, just
// like null or empty text.
bool ServerGiven(const char* server) { return server && *server && *server != ' '; }

void StatusToMessageText(RAZAviZiredod* session, plat::STATUS status) {
  if (session) plat::StatusText(status, session->MessageText, kMessageTextSize);
}

// A sealed note is decrypted with the caller's key when asked; neither the
// test nor the decryption changes the caller's status.
void DecryptWhenSealed(plat::NOTEHANDLE note, int auto_decrypt, const char* key) {
  if (!auto_decrypt) return;
  bool sealed = false;
  if (plat::NoteIsSealed(note, &sealed) == 0 && sealed) (void)plat::NoteDecrypt(note, key);  // undecrypted, it is read as stored
}

// A pattern of exactly "*" selects the shared-field class and is not passed on; any other pattern,
// null included, goes to a search among the forms. The message needs a session that does not
// suppress messages, but the status is returned either way.
[[nodiscard]] plat::STATUS LookUpDesignName(RAZAviZiredod* session, plat::DBHANDLE db, const char* name,
                              const char* pattern, plat::NOTEID* note_id) {
  const bool shared_field = pattern && std::strcmp(pattern, "*") == 0;
  const uint16_t note_class = shared_field ? plat::NOTE_CLASS_FIELD : plat::NOTE_CLASS_FORM;
  const plat::STATUS status = LookUpDesignByName(db, note_class, shared_field ? nullptr : pattern, name, note_id);
  if (status && session && !MessagesSuppressed(session)) {
    // The name whole, however long.
    const std::string message = std::string("TARNO: Unable to find design element '") + name + "'.";
    ShowStatusMessage(message.c_str());
  }
  return status;
}

// The platform's own text for the failure is shown and copied to open_failure only when there is a
// session; without one, open_failure keeps what the caller put there.
[[nodiscard]] plat::STATUS OpenNoteByID(RAZAviZiredod* session, plat::DBHANDLE db, plat::NOTEID note_id,
                          uint32_t open_flags, plat::NOTEHANDLE* note, OpenFailureText* open_failure) {
  // OPEN_EXPAND is part of the flags on this route whatever the caller passes; with open_flags 0
  // it is the only one.
  const uint32_t flags = open_flags ? open_flags | plat::OPEN_EXPAND : plat::OPEN_EXPAND;
  const plat::STATUS status = plat::NoteOpen(db, note_id, flags, note);
  if (status == 0) return 0;
  ShowStatusMessage("TARNO: Unable to find note using NoteID.");
  if (session) {
    char text[kPlatformTextMax];
    plat::StatusText(status, text, sizeof text);
    ShowStatusMessage(text);
    if (open_failure) *open_failure = text;
  }
  return status;
}

}  // namespace

// Writes *db only on success. A null db is accepted and turns the call into a test: the database
// is opened, closed again, and the status tells the result.
[[nodiscard]] plat::STATUS OpenDatabaseByName(RAZAviZiredod* session, const char* server, const char* path,
                                plat::DBHANDLE* db) {
  if (!path || !*path) {
    ShowStatusMessage("TARNO: Invalid database name");
    return kStatusBadArgument;
  }
  char full_path[kNetPathSize] = "";
  // A path the buffer cannot hold whole is refused: cut, it would name
  // another database.
  if (!ServerGiven(server) && std::strlen(path) >= sizeof full_path) {
    ShowStatusMessage("TARNO: Invalid database name");
    return kStatusBadArgument;
  }
  if (ServerGiven(server)) {
    const plat::STATUS status = plat::NetPathJoin(server, path, full_path, sizeof full_path);
    if (status) {
      StatusToMessageText(session, status);
      ShowStatusMessage("TARNO: Invalid server-database name");
      return status;
    }
  } else {
    // The length test above keeps this copy whole: at most 256 characters and the terminator fill
    // the 257 bytes.
    std::snprintf(full_path, sizeof full_path, "%s", path);
  }
  plat::DBHANDLE opened = 0;
  const plat::STATUS status = plat::DbOpen(full_path, &opened);
  if (status) {
    ShowStatusMessage("TARNO: Unable to open database.");
    StatusToMessageText(session, status);
    return status;
  }
  if (db) *db = opened;
  else plat::DbClose(opened);
  return 0;
}

// A non-null design_name, even an empty one, takes precedence over note_id. Without a copy_name,
// *note is written only on success; with one, CopyDesignNote receives the opened note and the
// caller's note pointer, and its status is the result.
[[nodiscard]] plat::STATUS FindNoteOrDesignElement(RAZAviZiredod* session, plat::DBHANDLE db,
                                     plat::NOTEID note_id, const char* design_name,
                                     const char* pattern, const char* copy_name,
                                     plat::NOTEHANDLE* note, uint32_t open_flags,
                                     int auto_decrypt, const char* key, OpenFailureText* open_failure) {
  if (!note) return kStatusBadArgument;
  if (design_name) {
    const plat::STATUS status = LookUpDesignName(session, db, design_name, pattern, &note_id);
    if (status) return status;
  }
  plat::NOTEHANDLE opened = 0;
  const plat::STATUS status = OpenNoteByID(session, db, note_id, open_flags, &opened, open_failure);
  if (status) return status;
  // This comes before the copy branch, so a note to be copied has already been through decryption.
  DecryptWhenSealed(opened, auto_decrypt, key);
  if (!copy_name || !*copy_name) {
    *note = opened;
    return 0;
  }
  return CopyDesignNote(session, db, opened, pattern, copy_name, note);
}

// The flags go to the platform as given, without the OPEN_EXPAND that the note ID route adds. A
// null note makes this a test of existence, and the opened note is closed at once.
[[nodiscard]] plat::STATUS OpenNoteByUNID(RAZAviZiredod* session, plat::DBHANDLE db,
                            const plat::UNIVERSALNOTEID* unid, plat::NOTEHANDLE* note,
                            uint16_t open_flags, int auto_decrypt, const char* key) {
  (void)session;
  plat::NOTEHANDLE opened = 0;
  const plat::STATUS status = plat::NoteOpenByUNID(db, unid, open_flags, &opened);
  if (status) {
    ShowStatusMessage("TARNO: Unable to find note using Universal ID.");
    return status;
  }
  DecryptWhenSealed(opened, auto_decrypt, key);
  if (note) *note = opened;
  else plat::NoteClose(opened);
  return 0;
}

[[nodiscard]] plat::STATUS OpenDatabaseAndNote(RAZAviZiredod* session, const char* server, const char* path,
                                 plat::NOTEID note_id, const char* design_name,
                                 const char* pattern, const char* copy_name, plat::DBHANDLE* db,
                                 plat::NOTEHANDLE* note, uint32_t open_flags, int auto_decrypt,
                                 const char* key, OpenFailureText* open_failure) {
  // Both pointers are refused before anything is opened, because *db is read right after the first
  // step and both are written when the second fails.
  if (!db || !note) return kStatusBadArgument;
  plat::STATUS status = OpenDatabaseByName(session, server, path, db);
  if (status) return status;
  status = FindNoteOrDesignElement(session, *db, note_id, design_name, pattern, copy_name, note,
                                   open_flags, auto_decrypt, key, open_failure);
  if (status) {
    plat::DbClose(*db);
    *db = 0;
    *note = 0;
  }
  return status;
}

[[nodiscard]] plat::STATUS OpenDatabaseAndNoteByUNID(RAZAviZiredod* session, const char* server,
                                       const char* path, const plat::UNIVERSALNOTEID* unid,
                                       plat::DBHANDLE* db, plat::NOTEHANDLE* note,
                                       uint16_t open_flags, int auto_decrypt, const char* key) {
  // OpenNoteByUNID would accept a null note and OpenDatabaseByName a null db, each closing what it
  // opened; here the caller is to receive both, so neither may be null.
  if (!db || !note) return kStatusBadArgument;
  plat::STATUS status = OpenDatabaseByName(session, server, path, db);
  if (status) return status;
  status = OpenNoteByUNID(session, *db, unid, note, open_flags, auto_decrypt, key);
  if (status) {
    plat::DbClose(*db);
    *db = 0;
    *note = 0;
  }
  return status;
}

// The note is closed while its database is still open, hence the order. The result is 0 in every
// case.
plat::STATUS CloseNoteAndDatabase(plat::DBHANDLE db, plat::NOTEHANDLE note) {
  plat::NoteClose(note);
  plat::DbClose(db);
  return 0;
}
