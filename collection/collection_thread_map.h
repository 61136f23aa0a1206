// The collection's part in the thread map of a chunk's export.
#pragma once

// Registers the walk of a collection's nodes with the chunk's thread map
// (once is enough; again does no harm). Every collection made registers it.
void RegisterCollectionThreadMap();
