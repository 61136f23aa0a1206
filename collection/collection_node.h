// The records of a collection: its nodes, the document and category records
// of single-document nodes, the view reader's iterator and the per-database
// cache of rendering forms.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "platform/view.h"

class KavelCollection;
struct collection_category;

// Where a node's document lives, in document-link layout.
struct collection_key {
  plat::TIMEDATE replica_id;       // the database's replica ID
  plat::UNIVERSALNOTEID view_unid; // zero unless the node came from a link
  plat::UNIVERSALNOTEID note_unid; // the document (a view-backed node: its current entry)
};
static_assert(sizeof(collection_key) == 40);

// Node flags.
enum : uint16_t {
  kNodeSingleDocument = 0x0001,
  kNodeViewBacked = 0x0002,
  kNodeRecordAllocated = 0x0010,
};

// One node of a collection: one document, or the documents of a view read
// one by one as the collection is walked.
struct kavel_collection {
  void* content;               // collection_document* or view_iterator*
  uint16_t flags;              // kNode*
  collection_key key;
  uint32_t count;              // documents the node stands for
  uint16_t response_level;     // depth in the view the document was read from
  kavel_collection* next;
  KavelCollection* owner;

  // A single-document node: linked at the tail of the owner's list when both
  // an owner and a key are given (with a zero-filled record when `allocate`),
  // else left unlinked with flags 0.
  kavel_collection(KavelCollection* owner, const collection_key* key, int allocate);
  // A view-backed node over an open view collection, which it takes over
  // (defined with the view reader).
  kavel_collection(KavelCollection* owner, plat::HCOLLECTION collection, const collection_key* key,
                   const char* form);
  ~kavel_collection();
  kavel_collection(const kavel_collection&) = delete;
  kavel_collection& operator=(const kavel_collection&) = delete;

  bool IsSingleDocument() const { return (flags & kNodeSingleDocument) != 0; }
  bool IsViewBacked() const { return (flags & kNodeViewBacked) != 0; }
  struct collection_document* Document() const {
    return (flags & kNodeRecordAllocated) ? static_cast<struct collection_document*>(content) : nullptr;
  }
  struct view_iterator* Iterator() const {
    return IsViewBacked() ? static_cast<struct view_iterator*>(content) : nullptr;
  }

  // 1 when the node has a document record afterwards, 0 when it is not a
  // single-document node.
  int AllocateDocRecord();
  // The walk over a collection: GetNext(first node, 1, 1), then
  // GetNext(node returned, 0, 1); null at the end.
  static kavel_collection* GetNext(kavel_collection* node, int first, int one_step);
};

// A new single-document node linked at the tail of the owner's list, or
// null when memory runs out (nothing is linked then).
kavel_collection* NewDocumentNode(KavelCollection* owner, const collection_key* key, int allocate);

// The record of a single-document node.
struct collection_document {
  char title[64];
  collection_category* category;
  kavel_collection* next_in_category;
  kavel_collection* linked_from;  // the node whose "$Links" named this document
};

// A category of the collection's title and category formulas.
struct collection_category {
  char category1[64];
  char category2[64];
  kavel_collection* first_node;
  kavel_collection* last_node;
  collection_category* next;
};

inline constexpr int kViewBatchSize = 30;

// Reads a view in order: for a view-backed node, and for the batched export
// read. A view-backed node keeps its entry limit in batch_count and the
// entries handed out in batch_index.
struct view_iterator {
  plat::HCOLLECTION collection;
  plat::COLLECTIONPOSITION position;
  plat::NOTEID start_note_id;
  char key[132];
  char form[64];
  plat::NOTEID view_note_id;
  uint32_t limit;
  uint32_t batch_count;
  uint32_t batch_index;
  uint32_t delivered;
  plat::UNIVERSALNOTEID batch[kViewBatchSize];
  uint16_t signal_flags;
  // The export read of one category: its documents not read yet, and
  // whether a read has passed the category's end.
  bool in_category;
  bool category_done;
  uint32_t category_left;
};

// A rendering form looked up in one database.
struct form_cache_entry {
  char* form_name;
  plat::NOTEID note_id;
  char colour[8];  // "#rrggbb", empty when no form was found
  plat::NOTEHANDLE note;
  form_cache_entry* next;
};
