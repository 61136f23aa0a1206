// ID tables: sets of note IDs in ascending order.
#pragma once
#include "platform/types.h"

namespace plat {

[[nodiscard]] STATUS IdCreate(DHANDLE* table);
[[nodiscard]] STATUS IdInsert(DHANDLE table, NOTEID id, bool* inserted = nullptr);
[[nodiscard]] STATUS IdDeleteEntry(DHANDLE table, NOTEID id, bool* deleted = nullptr);
bool IdIsPresent(DHANDLE table, NOTEID id);
uint32_t IdEntries(DHANDLE table);
// Scan: first=true starts at the lowest ID; false at the next after the last
// one returned. Returns false at the end.
bool IdScan(DHANDLE table, bool first, NOTEID* id);
STATUS IdDestroy(DHANDLE table);

}  // namespace plat
