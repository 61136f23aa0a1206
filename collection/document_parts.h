// Pieces of the document object shared by its files.
#pragma once

class KavelDocument;

// Deletes the document's chunk, then its item.
void DropDocumentItem(KavelDocument* document);
