// ZIP package storage.
#include "zip/zipstor.h"

// not built yet: ZIP package storage (an empty container that holds nothing)
zipstorage::zipstorage() = default;
zipstorage::~zipstorage() = default;
void zipstorage::CloseZipReader() {}
