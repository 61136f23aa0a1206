// The database's design collection brought up to date after a design note
// is stored.
#pragma once

#include "platform/types.h"

// Has the platform bring the database's design collection up to date, so
// that changed design notes are seen at once. The status of a failed open,
// else that of the close.
[[nodiscard]] plat::STATUS RefreshDesignCollection(plat::DBHANDLE db);
