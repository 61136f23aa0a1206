// Links between the documents of a collection being exported.
#pragma once
#include <cstdint>

class KavelCollection;

// The 1-based position of the document with that note UNID (16 bytes) among
// the single-document nodes of the collection; 0 when it is not there.
uint32_t CollectionDocumentPosition(const KavelCollection* collection, const uint8_t* note_unid);
