// The design collection of a database.
#pragma once
#include "platform/types.h"

// Has the platform bring the database's design collection up to date, so
// that changed design notes are seen at once.
plat::STATUS RefreshDesignCollection(plat::DBHANDLE db);
