// Selecting notes by formula or view.
#include "collection/note_selection.h"

#include "platform/idtable.h"

// not built yet: selecting notes by formula or view (an empty selection)
plat::STATUS SelectNotesToIDTable(RAZAviZiredod*, plat::DBHANDLE, const char*, const char*, const plat::NOTEID*,
                                  plat::DHANDLE* id_table, int32_t) {
  if (!id_table) return 257;
  return plat::IdCreate(id_table);
}
