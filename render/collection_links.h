// Links between the documents of a collection being exported. The
// collection lies above the renderer: it registers how a document's
// position is found when a collection is made.
#pragma once
#include <cstdint>

class KavelCollection;

using CollectionPositionFinder = uint32_t (*)(const KavelCollection* collection, const uint8_t* note_unid);

// The finder stays registered for the life of the process.
void RegisterCollectionPositionFinder(CollectionPositionFinder finder);
// The 1-based position of the document with that note UNID (16 bytes) among
// the single-document nodes of the collection; 0 when it is not there (or
// no collection has registered its finder).
uint32_t CollectionDocumentPosition(const KavelCollection* collection, const uint8_t* note_unid);
