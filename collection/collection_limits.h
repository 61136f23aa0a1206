// The collection's document limits.
#pragma once

class KavelCollection;

// After MaxToAdd changed: lowers it to the room MaxDocs leaves, with a
// message shown and logged (also when no room is left at all).
void ApplyMaxDocsLimit(KavelCollection* collection);
