// The collection's part in the thread map of a chunk's export.
#pragma once

// Registers the walk of a collection's nodes with the chunk's thread map;
// the library's start-up calls it once.
void RegisterCollectionThreadMap();
