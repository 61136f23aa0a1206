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
};
enum : uint16_t {
  NOTE_FLAG_SEALED = 0x0001,  // encrypted (sealed) note
};

// Open flags.
enum : uint32_t {
  OPEN_DEFAULT = 0,
  OPEN_EXPAND = 0x0100,       // accepted, no effect here
};

// ERR_NOTE_NOT_FOUND for an ID the database never had, ERR_NOTE_DELETED for
// a deleted note (NoteUpdate of a note deleted meanwhile also gives it).
STATUS NoteOpen(DBHANDLE db, NOTEID id, uint32_t flags, NOTEHANDLE* note);
STATUS NoteOpenByUNID(DBHANDLE db, const UNIVERSALNOTEID* unid, uint32_t flags, NOTEHANDLE* note);
STATUS NoteCreate(DBHANDLE db, NOTEHANDLE* note);  // class document, new OID, note ID 0 until updated
// Copies a note in memory (all items, header); the copy keeps the note ID and
// OID until changed, and is stored as a new note when its note ID is 0.
STATUS NoteDuplicate(NOTEHANDLE note, NOTEHANDLE* copy);
// Writes the note to its database in one transaction: a failure leaves the
// stored note as it was, and the note in memory too. A note whose ID is 0 is
// stored as a new note and receives its ID; a UNID another note has gives
// ERR_EXISTS. Advances the OID's sequence and sets the modified time.
STATUS NoteUpdate(NOTEHANDLE note, uint32_t flags);
STATUS NoteClose(NOTEHANDLE note);  // unsaved changes are discarded
STATUS NoteDelete(DBHANDLE db, NOTEID id);

STATUS NoteGetHeader(NOTEHANDLE note, NoteHeaderField field, void* out);
STATUS NoteSetHeader(NOTEHANDLE note, NoteHeaderField field, const void* value);
STATUS NoteIsSealed(NOTEHANDLE note, bool* sealed);
// Decrypts a sealed note in memory; the stand-in stores no encrypted notes,
// so this only clears the sealed flag.
STATUS NoteDecrypt(NOTEHANDLE note, const char* key);
bool NoteHandleValid(NOTEHANDLE note);

}  // namespace plat
