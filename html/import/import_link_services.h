// The import's part in the links the builders write.
#pragma once

// Registers the import's link services with the builders (once is enough;
// again does no harm). Every import context made registers them.
void RegisterImportLinkServices();
