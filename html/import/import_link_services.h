// The import's part in the links the builders write.
#pragma once

// Registers the import's link services with the builders; the library's
// start-up calls it once.
void RegisterImportLinkServices();
