// Entries of ZIP package storage.
#include "zip/zipstor.h"

// not built yet: entries of a container (no entry is found)
zipentry* zipstorage::FindZipEntry(zipstorage*, const char*, int) { return nullptr; }
// not built yet: loading an entry (the reader cannot find it)
uint16_t zipstorage::LoadZipEntry(zipstorage*, zipentry*, int, int) { return 2; }
// not built yet: entry data (none is loaded)
void* zipentry::GetData() { return nullptr; }
void zipentry::FreeData() {}
