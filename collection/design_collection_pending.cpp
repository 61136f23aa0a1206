// The design collection of a database.
#include "collection/design_collection.h"

// not built yet: refreshing the design collection; nothing is refreshed.
plat::STATUS RefreshDesignCollection(plat::DBHANDLE /*db*/) { return 0; }
