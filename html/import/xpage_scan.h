// The design elements an XPage or custom control source names: script
// libraries, file resources, forms, views, image resources, custom controls
// and the pages of gotoPage attributes. Report mode tells the user which of
// them the source database holds; copy mode (a destination database) brings
// those that the destination also holds up to date from the source, when the
// options say "Overwrite=Yes".
#pragma once
#include <cstdint>

#include "platform/types.h"

class RAZAviZiredod;

// The source text parsed as XML (a length of 0: measured). Copy mode when
// `dest_db` is not 0; its database ID and replica ID must then be given
// (257 otherwise). 259 for no text; 257 when the parse was abandoned;
// otherwise 0: what each element found is shown and, in copy mode, logged.
[[nodiscard]] uint16_t ScanXPageDependencies(RAZAviZiredod* session, plat::DBHANDLE source_db, plat::DBHANDLE dest_db,
                                             const plat::TIMEDATE* source_replica_id,
                                             const plat::TIMEDATE* dest_db_id,
                                             const plat::TIMEDATE* dest_replica_id, const char* text,
                                             uint32_t length, const char* options);
// Report mode over a source file (259 when it cannot be read).
[[nodiscard]] uint16_t ScanXPageDependenciesFromFile(RAZAviZiredod* session, plat::DBHANDLE source_db,
                                                     const char* path, const char* options);
// 1 when the database has an XPage of that name (its note ID written when
// asked for), else 0.
int FindXPageDesignNote(RAZAviZiredod* session, plat::DBHANDLE db, const char* name, plat::NOTEID* note_id);
