// Databases, notes and design notes reached by name: opening databases by
// server and path, notes by note ID or universal ID, design notes by name,
// class and design-flag pattern (optionally as an unsaved copy under a free
// name), universal IDs as text, a database's default form, and the local
// database of a replica ID.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"

class RAZAviZiredod;

// ---- databases and notes

// Opens the database at path (joined with the server when one is given; a
// server beginning with a blank is ignored). 0 and the handle, 1028 for an
// absent or empty path, or the platform's status.
[[nodiscard]] plat::STATUS OpenDatabaseByName(RAZAviZiredod* session, const char* server, const char* path,
                                plat::DBHANDLE* db);

// The platform's text for the status of a note open that failed, set only
// then: the exported caller leaves it where a host reads it.
using OpenFailureText = std::optional<std::string>;

// Looks up the design note `design_name` when given (pattern "*" means a
// shared field, class 1024; anything else a class-4 note with that pattern),
// else takes `note_id`, and opens the note. With a copy name the caller gets
// an unsaved copy under a new originator ID and a free design name (see
// design_copy.cpp) instead of the note itself. A note that cannot be
// opened sets *open_failure (when given) to the platform's text.
[[nodiscard]] plat::STATUS FindNoteOrDesignElement(RAZAviZiredod* session, plat::DBHANDLE db,
                                     plat::NOTEID note_id, const char* design_name,
                                     const char* pattern, const char* copy_name,
                                     plat::NOTEHANDLE* note, uint32_t open_flags,
                                     int auto_decrypt, const char* key,
                                     OpenFailureText* open_failure = nullptr);

// Opens a note by universal ID; the handle is written only on success.
[[nodiscard]] plat::STATUS OpenNoteByUNID(RAZAviZiredod* session, plat::DBHANDLE db,
                            const plat::UNIVERSALNOTEID* unid, plat::NOTEHANDLE* note,
                            uint16_t open_flags, int auto_decrypt, const char* key);

// The database, then the note in it. When the note step fails the database
// is closed again and both handles are 0; *open_failure as above.
[[nodiscard]] plat::STATUS OpenDatabaseAndNote(RAZAviZiredod* session, const char* server, const char* path,
                                 plat::NOTEID note_id, const char* design_name,
                                 const char* pattern, const char* copy_name, plat::DBHANDLE* db,
                                 plat::NOTEHANDLE* note, uint32_t open_flags, int auto_decrypt,
                                 const char* key, OpenFailureText* open_failure = nullptr);
[[nodiscard]] plat::STATUS OpenDatabaseAndNoteByUNID(RAZAviZiredod* session, const char* server,
                                       const char* path, const plat::UNIVERSALNOTEID* unid,
                                       plat::DBHANDLE* db, plat::NOTEHANDLE* note,
                                       uint16_t open_flags, int auto_decrypt, const char* key);

// Closes the note, then the database; 0.
// A release: its status need not be looked at.
plat::STATUS CloseNoteAndDatabase(plat::DBHANDLE db, plat::NOTEHANDLE note);

// ---- memory handles taken during one chunk operation

inline constexpr uint16_t kActionHandleMax = 125;

// The table of memory handles that one operation collects (kept in the action
// context) and the one further handle it keeps locked.
struct actionhandles_info {
  plat::DHANDLE handles[kActionHandleMax];
  uint16_t count;
  plat::DHANDLE locked_handle;
};

// Frees every handle from `first` up to the count and the locked handle; 0.
[[nodiscard]] plat::STATUS CloseActionHandles(actionhandles_info* handles, uint16_t first);

// ---- default form

inline constexpr uint16_t kFormNameSize = 64;

// The name of the database's default form (at most 63 characters) into text,
// which holds kFormNameSize bytes. 257 for handle 0 or no text.
[[nodiscard]] plat::STATUS GetDefaultFormName(plat::DBHANDLE db, char* text);
// The same for the database at server and path (257 for no path or text).
[[nodiscard]] plat::STATUS GetDatabaseDefaultForm(RAZAviZiredod* session, const char* server,
                                    const char* path, char* text);

// ---- design notes by name
// The design note of the class and pattern whose name is the whole of
// `name` (plat::DesignLookup with its length). A name longer than any design
// title (over 65,535 bytes) names no note: its first bytes are not taken for
// it. ERR_NOTE_NOT_FOUND then, as for any name without a note.
[[nodiscard]] plat::STATUS LookUpDesignByName(plat::DBHANDLE db, uint16_t note_class, const char* pattern,
                                              const char* name, plat::NOTEID* note_id);

// The view of that name, as LookUpDesignByName answers: ERR_NOTE_NOT_FOUND
// when there is none, else the status of a look-up that failed.
[[nodiscard]] plat::STATUS LookUpViewNote(plat::DBHANDLE db, const char* name, plat::NOTEID* note_id);

// Each answers 1 and writes the note ID (when note_id is given) when a design
// note of its kind has that name, else 0.

int FindFormNote(RAZAviZiredod* session, plat::DBHANDLE db, const char* name,
                 plat::NOTEID* note_id);
int FindSubformNote(RAZAviZiredod* session, plat::DBHANDLE db, const char* name,
                    plat::NOTEID* note_id);
int FindPageNote(RAZAviZiredod* session, plat::DBHANDLE db, const char* name,
                 plat::NOTEID* note_id);
int FindCustomControlNote(RAZAviZiredod* session, plat::DBHANDLE db, const char* name,
                          plat::NOTEID* note_id);
int FindFileResourceNote(RAZAviZiredod* session, plat::DBHANDLE db, const char* name,
                         plat::NOTEID* note_id);
int FindStyleSheetNote(RAZAviZiredod* session, plat::DBHANDLE db, const char* name,
                       plat::NOTEID* note_id);
int FindThemeNote(RAZAviZiredod* session, plat::DBHANDLE db, const char* name,
                  plat::NOTEID* note_id);
int FindViewNote(RAZAviZiredod* session, plat::DBHANDLE db, const char* name,
                 plat::NOTEID* note_id);
int FindScriptLibraryNote(RAZAviZiredod* session, plat::DBHANDLE db, const char* name,
                          plat::NOTEID* note_id);
int FindSharedFieldNote(RAZAviZiredod* session, plat::DBHANDLE db, const char* name,
                        plat::NOTEID* note_id);
// A JavaScript library: client-side when the switch is on, server-side when off.
int FindLibraryNote(RAZAviZiredod* session, plat::DBHANDLE db, const char* name,
                    plat::NOTEID* note_id, int client_side);
// An image resource; the name may carry "?..." or "!..." behind it (left as
// it was). When both size pointers are given, a width or height that is 0 is
// filled from the image's header.
int FindImageResourceNote(RAZAviZiredod* session, plat::DBHANDLE db, char* name,
                          plat::NOTEID* note_id, uint16_t* width, uint16_t* height);

// ---- universal IDs as text

inline constexpr uint16_t kUNIDTextSize = 33;

// 32 hexadecimal digits (or, when accepted, an empty text, "*NONE*" or a JSON
// object with an "@unid" member) into a UNID: 1 when one was written, else 0.
int ParseUNIDText(plat::UNIVERSALNOTEID* unid, const char* text, int accept_empty,
                  int accept_none, int accept_json);
// The note's UNID as 32 upper-case digits (32 "0" for handle 0) into text of
// kUNIDTextSize bytes; returns text (null when text is null).
char* FormatNoteUNID(plat::NOTEHANDLE note, char* text);
// The same for a UNID in hand.
char* FormatUNID(const plat::UNIVERSALNOTEID* unid, char* text);

// ---- replicas

// The path of the local database with the replica ID (at most 255
// characters). When none is found the path gets "__<high><low>.nsf" and the
// failure status is returned. 257 for a missing argument.
[[nodiscard]] plat::STATUS GetDatabasePathForReplica(RAZAviZiredod* session, const plat::TIMEDATE* replica_id,
                                       char* path);
