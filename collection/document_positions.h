// The position of a document among the documents of a collection.
#pragma once

// Hands the renderer how a document's position in a collection is found;
// the library's start-up calls it once.
void RegisterDocumentPositions();
