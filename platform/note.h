// Notes: opened into memory, changed there, written back by NoteUpdate.
#pragma once
#include "platform/types.h"

namespace plat {

// Header fields of a note (NoteGetHeader / NoteSetHeader).
enum NoteHeaderField : uint16_t {
  NOTE_DB = 0,         // DBHANDLE (read only)
  NOTE_ID = 1,         // NOTEID
  NOTE_OID = 2,        // ORIGINATORID; its first 16 bytes are the UNID
  NOTE_CLASS = 3,      // uint16_t
  NOTE_CREATED = 4,    // TIMEDATE
  NOTE_MODIFIED = 5,   // TIMEDATE, set by NoteUpdate
  NOTE_FLAGS = 6,      // uint16_t, NOTE_FLAG_*
  NOTE_RESPONSES = 7,  // DHANDLE: ID table of the direct responses, when the note
                       // was opened with OPEN_RESPONSE_IDTABLE (0 otherwise or
                       // when it has none); the note owns and frees it
};
enum : uint16_t {
  NOTE_FLAG_SEALED = 0x0001,   // encrypted (sealed) note
  NOTE_FLAG_PROFILE = 0x0002,  // a profile document (profile.h): in no view,
                               // search or note scan
};

// Note IDs 0x8000 | class name the special notes of a database: opening one
// opens the note DbGetSpecialNoteID gives (0x8008: the default view, 0x8004:
// the default form). Stored notes never receive IDs from 0x8000 to 0xFFFF.
inline constexpr NOTEID NOTE_ID_SPECIAL_FIRST = 0x8000;
inline constexpr NOTEID NOTE_ID_SPECIAL_LAST = 0xFFFF;
// An entry of a view that stands for a category, not a note (view.h).
inline constexpr NOTEID NOTEID_CATEGORY = 0x80000000u;
inline bool IsSpecialNoteID(NOTEID id) {
  return id >= NOTE_ID_SPECIAL_FIRST && id <= NOTE_ID_SPECIAL_LAST;
}

// Open flags.
enum : uint32_t {
  OPEN_DEFAULT = 0,
  OPEN_RESPONSE_IDTABLE = 0x0004,  // gather the table of the note's responses
  OPEN_EXPAND = 0x0100,       // accepted, no effect here
};

// ERR_NOTE_NOT_FOUND for an ID the database never had, ERR_NOTE_DELETED for
// a deleted note (NoteUpdate of a note deleted meanwhile also gives it).
[[nodiscard]] STATUS NoteOpen(DBHANDLE db, NOTEID id, uint32_t flags, NOTEHANDLE* note);
[[nodiscard]] STATUS NoteOpenByUNID(DBHANDLE db, const UNIVERSALNOTEID* unid, uint32_t flags, NOTEHANDLE* note);
// The note ID of a UNID, without opening the note; ERR_ITEM_NOT_FOUND when
// the database holds no note of that UNID.
[[nodiscard]] STATUS NoteIDFromUNID(DBHANDLE db, const UNIVERSALNOTEID* unid, NOTEID* id);
[[nodiscard]] STATUS NoteCreate(DBHANDLE db, NOTEHANDLE* note);  // class document, new OID, note ID 0 until updated
// Copies a note in memory (all items, header); the copy keeps the note ID and
// OID until changed, and is stored as a new note when its note ID is 0.
[[nodiscard]] STATUS NoteDuplicate(NOTEHANDLE note, NOTEHANDLE* copy);
// Writes the note to its database in one transaction: a failure leaves the
// stored note as it was, and the note in memory too. A note whose ID is 0 is
// stored as a new note and receives its ID; a UNID another note has gives
// ERR_EXISTS. Advances the OID's sequence and sets the modified time. A
// note read from the database (or stored by this handle) whose stored copy
// was updated meanwhile through another handle or process gives
// ERR_NOTE_CHANGED and stores nothing: the caller opens it again and
// repeats its change.
[[nodiscard]] STATUS NoteUpdate(NOTEHANDLE note, uint32_t flags);
STATUS NoteClose(NOTEHANDLE note);  // unsaved changes are discarded
[[nodiscard]] STATUS NoteDelete(DBHANDLE db, NOTEID id);

// The direct responses of a note (notes whose first "$REF" entry is its
// UNID), as a new ID table the caller frees; an empty table when none.
[[nodiscard]] STATUS NoteGetResponses(DBHANDLE db, NOTEID parent, DHANDLE* table);

// Copies a note into another database (attachments included). The copy
// keeps the UNID; a note of that UNID in the destination is replaced (it
// keeps its note ID). The database and replica IDs may be given to check
// that the handles are the databases the caller means (nullptr: not
// checked); a mismatch gives ERR_BAD_ARGUMENT. new_id and new_class may be
// nullptr.
[[nodiscard]] STATUS DbCopyNote(DBHANDLE source, const TIMEDATE* source_db_id, const TIMEDATE* source_replica_id,
                  NOTEID id, DBHANDLE destination, const TIMEDATE* destination_db_id,
                  const TIMEDATE* destination_replica_id, NOTEID* new_id, uint16_t* new_class);

[[nodiscard]] STATUS NoteGetHeader(NOTEHANDLE note, NoteHeaderField field, void* out);
[[nodiscard]] STATUS NoteSetHeader(NOTEHANDLE note, NoteHeaderField field, const void* value);
[[nodiscard]] STATUS NoteIsSealed(NOTEHANDLE note, bool* sealed);
// Decrypts a sealed note in memory; the stand-in stores no encrypted notes,
// so this only clears the sealed flag.
[[nodiscard]] STATUS NoteDecrypt(NOTEHANDLE note, const char* key);
bool NoteHandleValid(NOTEHANDLE note);

}  // namespace plat
