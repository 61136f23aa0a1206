// Reading a collection's documents one at a time as JSON.
#include <cstring>
#include <new>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/export_checks.h"
#include "collection/collection_node.h"
#include "format/statuses.h"
#include "session/session.h"

namespace {

constexpr uint32_t kDocumentBlockSize = 65406;

uint16_t PropertiesLength(const char* properties, uint16_t length) {
  if (length || !properties) return length;
  return ShortTextLength(properties);
}

// A view-backed node holding the document, left with it as its current
// entry: such a node names only the entry it handed out last, so its view is
// walked from the start.
kavel_collection* ViewNodeHolding(KavelCollection* c, const plat::UNIVERSALNOTEID& unid) {
  for (kavel_collection* node = kavel_collection::GetNext(c->FirstNode, 1, 1); node;
       node = kavel_collection::GetNext(node, 0, 1))
    if (node->IsViewBacked() && memcmp(&node->key.note_unid, &unid, sizeof unid) == 0) return node;
  return nullptr;
}

// The node of the UNID text (32 digits or a JSON object with "@unid"), with
// that document as its current one.
kavel_collection* NodeOfText(KavelCollection* c, const char* unid_text) {
  if (!c->FirstNode) return nullptr;
  plat::UNIVERSALNOTEID unid{};
  if (!ParseUNIDText(&unid, unid_text, 0, 0, 1)) return nullptr;
  kavel_collection* node = c->ExistsInCollection(&unid);
  return node && node->IsSingleDocument() ? node : ViewNodeHolding(c, unid);
}

// Runs the JSON writer for one document into a pool block and hands back a
// heap copy of its text; null, with the status word set, when the document
// does not fit the block. The UNID is a copy: the writer's walk moves the
// current entry of a view-backed node.
char* DocumentAsJSON(KavelCollection* c, const plat::UNIVERSALNOTEID unid, const char* item_list,
                     const char* properties, uint16_t length) {
  char* block = static_cast<char*>(TARNO_ALLOC(c->Session, kDocumentBlockSize, 1));
  if (!block) return nullptr;
  c->SaveAsIterInternal(nullptr, "HTML", item_list, nullptr, kExportJSON, properties,
                        PropertiesLength(properties, length), block, 0, &unid, c->QueryLinkData,
                        c->ActOnText);
  const size_t n = strnlen(block, kDocumentBlockSize - 1);
  // A block filled to its end holds a document cut off, not the document.
  const bool cut = n == kDocumentBlockSize - 1;
  if (cut) c->Status = kStatusOutputLimit;
  char* copy = cut ? nullptr : new (std::nothrow) char[n + 1];
  if (copy) {
    memcpy(copy, block, n);
    copy[n] = '\0';
  }
  TARNO_FREE(c->Session, block);
  return copy;
}

}  // namespace

char* KavelCollection::GetFirstDoc(const char* item_list, const char* properties, uint16_t length) {
  return Guarded(this, [&]() -> char* {
    kavel_collection* first = kavel_collection::GetNext(FirstNode, 1, 1);
    if (!first) return nullptr;
    return DocumentAsJSON(this, first->key.note_unid, item_list, properties, length);
  }, nullptr);
}

char* KavelCollection::GetDocByUNID(const char* unid_text, const char* item_list, const char* properties,
                                    uint16_t length) {
  return Guarded(this, [&]() -> char* {
    kavel_collection* node = NodeOfText(this, unid_text);
    if (!node) return nullptr;
    return DocumentAsJSON(this, node->key.note_unid, item_list, properties, length);
  }, nullptr);
}

char* KavelCollection::GetNextDoc(const char* unid_text, const char* item_list, const char* properties,
                                  uint16_t length) {
  return Guarded(this, [&]() -> char* {
    kavel_collection* node = NodeOfText(this, unid_text);
    if (!node) return nullptr;
    kavel_collection* next = kavel_collection::GetNext(node, 0, 1);
    if (!next) return nullptr;
    return DocumentAsJSON(this, next->key.note_unid, item_list, properties, length);
  }, nullptr);
}
