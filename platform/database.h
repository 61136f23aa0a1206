// Databases: one SQLite file each under the data directory.
#pragma once
#include <string>
#include "platform/types.h"

namespace plat {

// Joins a server and a path into one network path ("server!!path"); an empty
// server gives the path alone. Fails with ERR_BAD_ARGUMENT when the result
// would not fit (size includes the terminator) or the path is empty.
[[nodiscard]] STATUS NetPathJoin(const char* server, const char* path, char* out, size_t size);
// Splits a network path into its server (empty for a local path) and its
// file path. ERR_BAD_ARGUMENT when a part does not fit (sizes include the
// terminator) or an argument is missing.
[[nodiscard]] STATUS NetPathSplit(const char* network_path, char* server, size_t server_size, char* path,
                    size_t path_size);

// Paths are relative to the data directory unless absolute; "server!!path"
// is accepted (every server is served locally). "/" and "\\" both separate.
[[nodiscard]] STATUS DbOpen(const char* path, DBHANDLE* db);
[[nodiscard]] STATUS DbCreate(const char* path, const char* title, DBHANDLE* db);  // ERR_EXISTS when present
STATUS DbClose(DBHANDLE db);  // also frees the full-text searches bound to it
// Closes the calling thread's database connections that no handle holds:
// a thread keeps the few it used last open after their last handle closed,
// for the next open of their files, until it ends or this is called (a
// session calls it as it ends).
void DbCloseIdleConnections();
// A second handle on the database of `db` (the first stays open), as a
// thread that may not use another thread's handle needs.
[[nodiscard]] STATUS DbReopen(DBHANDLE db, DBHANDLE* reopened);
[[nodiscard]] STATUS DbDelete(const char* path);

struct DbInfo {
  TIMEDATE replica_id;
  TIMEDATE database_id;
  char title[128];
  char info_text[128];   // the database's information text (categories, template name ...)
};
[[nodiscard]] STATUS DbGetInfo(DBHANDLE db, DbInfo* info);
[[nodiscard]] STATUS DbSetTitle(DBHANDLE db, const char* title);
[[nodiscard]] STATUS DbSetInfoText(DBHANDLE db, const char* text);
[[nodiscard]] STATUS DbSetReplicaID(DBHANDLE db, TIMEDATE replica_id);
[[nodiscard]] STATUS DbGetPath(DBHANDLE db, char* path, size_t size);  // path relative to the data directory
// The same path whole, however long; empty for a handle that names no database.
std::string DbPathText(DBHANDLE db);
// The full file-system path of the database's file.
[[nodiscard]] STATUS DbGetFilePath(DBHANDLE db, char* path, size_t size);

// Finds a database in (or below) the folder `directory_path` whose replica ID
// matches; writes its path relative to the data directory.
[[nodiscard]] STATUS DbLocateByReplicaID(const char* directory_path, TIMEDATE replica_id, char* path_out,
                           size_t size);

// The default note of a class: pass class | NOTE_CLASS_DEFAULT (0x8004 is the
// default form, 0x8008 the default view). ERR_NOTE_NOT_FOUND when none is
// set; a database without a default view set answers its first view (the
// view that is no folder with the lowest note ID).
[[nodiscard]] STATUS DbGetSpecialNoteID(DBHANDLE db, uint16_t which, NOTEID* note_id);
[[nodiscard]] STATUS DbSetSpecialNoteID(DBHANDLE db, uint16_t which, NOTEID note_id);

// Calls back once per note whose class matches class_mask (any bit), in note ID
// order; a nonzero return stops the scan and becomes its status. Profile
// documents are left out.
using NoteScanCallback = STATUS (*)(void* ctx, NOTEID note_id, uint16_t note_class);
[[nodiscard]] STATUS DbScanNotes(DBHANDLE db, uint16_t class_mask, NoteScanCallback cb, void* ctx);

// A new originator ID (new UNID, sequence 0) for a note of this database.
[[nodiscard]] STATUS DbNewOriginatorID(DBHANDLE db, ORIGINATORID* oid);

// The data directory: NOTES_DATA_DIR, else ./data under the current folder.
std::string DataDirectory();

}  // namespace plat
