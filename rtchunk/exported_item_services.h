// The item services the layers below ask of items and chunks, given by the
// exported classes themselves.
#pragma once

// Registers them for the life of the process (at the library's start-up).
void RegisterExportedItemServices();
