// The design collection of a database.
#include "copy/design_collection_refresh.h"

#include "platform/view.h"

// Opens the design collection, updates it and closes it even when the update failed; the update's
// status then goes before the close's.
[[nodiscard]] plat::STATUS RefreshDesignCollection(plat::DBHANDLE db) {
  plat::HCOLLECTION collection = 0;
  if (plat::STATUS status = plat::ViewOpen(db, plat::NOTE_ID_DESIGN_COLLECTION, 0, &collection)) return status;
  const plat::STATUS status = plat::ViewUpdate(collection);
  const plat::STATUS closed = plat::ViewClose(collection);
  return status ? status : closed;
}
