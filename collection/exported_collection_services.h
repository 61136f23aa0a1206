// The services the layers below ask of collections, given by the collection
// itself.
#pragma once

// Registers them for the life of the process (at the library's start-up).
void RegisterExportedCollectionServices();
