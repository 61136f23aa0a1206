// Opening, closing and rebuilding views; names and look-ups.
#include <cstring>
#include <memory>

#include "platform/design.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/small_handles.h"
#include "platform/status.h"
#include "platform/view_internal.h"
#include "platform/view_lookup.h"

namespace plat {
namespace view {
namespace {

// The table owns the open collections. It is created at first use, so no order of static
// initialisation matters.
detail::SmallHandleTable<Collection>& Collections() {
  static detail::SmallHandleTable<Collection> table;
  return table;
}

}  // namespace

Collection* GetCollection(HCOLLECTION handle) { return Collections().Get(handle); }

}  // namespace view

using namespace view;

[[nodiscard]] STATUS ViewOpen(DBHANDLE db, NOTEID view_note_id, uint16_t /*flags*/, HCOLLECTION* collection) {
  if (collection == nullptr) return ERR_BAD_ARGUMENT;
  *collection = 0;
  auto c = std::make_unique<Collection>();
  c->db = db;
  STATUS status = LoadDesign(db, view_note_id, &c->design);
  if (status == NOERROR) status = BuildEntries(c.get());
  if (status != NOERROR) return status;
  // The collection gets a handle only after it is completely built. On an earlier failure the
  // unique_ptr frees it and the caller's handle stays 0.
  const HCOLLECTION handle = Collections().Add(std::move(c));
  if (handle == 0) return ERR_NO_MEMORY;
  *collection = handle;
  return NOERROR;
}

STATUS ViewClose(HCOLLECTION collection) {
  return Collections().Remove(collection) ? NOERROR : ERR_INVALID_HANDLE;
}

[[nodiscard]] STATUS ViewUpdate(HCOLLECTION collection) {
  Collection* c = GetCollection(collection);
  if (c == nullptr) return ERR_INVALID_HANDLE;
  // Look-up indexes made for the old entries must not be used with the new ones, so they go before
  // anything is rebuilt.
  c->find_indexes.clear();
  // The design is loaded into a local first: when loading fails, the collection keeps its old
  // design and entries.
  Design design;
  STATUS status = LoadDesign(
      c->db, c->design.design_collection ? NOTE_ID_DESIGN_COLLECTION : c->design.note_id, &design);
  if (status != NOERROR) return status;
  c->design = std::move(design);
  return BuildEntries(c);
}

[[nodiscard]] STATUS ViewGetStats(HCOLLECTION collection, uint32_t* documents, uint32_t* entries) {
  const Collection* c = GetCollection(collection);
  if (c == nullptr) return ERR_INVALID_HANDLE;
  // A document counts once for each place it has in the view, so one filed under two categories
  // counts twice.
  if (documents) *documents = c->documents;
  if (entries) *entries = static_cast<uint32_t>(c->entries.size());
  return NOERROR;
}

[[nodiscard]] STATUS ViewFindByName(DBHANDLE db, const char* name, NOTEID* view_note_id) {
  if (name == nullptr || view_note_id == nullptr) return ERR_BAD_ARGUMENT;
  return DesignLookup(db, NOTE_CLASS_VIEW, nullptr, name, static_cast<uint16_t>(std::strlen(name)),
                      view_note_id);
}

namespace view {

[[nodiscard]] STATUS Lookup(DBHANDLE db, const char* view_name, const std::string* key, uint16_t find_flags,
              size_t column, LookupResult* out) {
  if (view_name == nullptr || out == nullptr) return ERR_BAD_ARGUMENT;
  *out = LookupResult{};
  NOTEID view_id = 0;
  STATUS status = ViewFindByName(db, view_name, &view_id);
  // A formula may look up a view while that view's entries are being built. Opening it here would
  // build it again, run the same formula and recurse without end, so the look-up fails instead.
  if (status == NOERROR && IsBeingBuilt(db, view_id)) status = ERR_FORMULA_EVAL;
  HCOLLECTION collection = 0;
  if (status == NOERROR) status = ViewOpen(db, view_id, 0, &collection);
  if (status != NOERROR) return status;
  Collection* c = GetCollection(collection);
  out->columns = c->design.columns.size();
  if (column != kNoColumn && column >= out->columns) {
    ViewClose(collection);
    return ERR_BAD_ARGUMENT;
  }
  auto add = [&](const Entry& e) {
    // A category entry has no note, so it gives 0 in place of its category number. note_ids and
    // values grow together, which keeps them parallel when a column is asked for.
    out->note_ids.push_back(e.note_id & NOTEID_CATEGORY ? 0 : e.note_id);
    if (column != kNoColumn) out->values.push_back(e.values[column]);
  };
  // The category level a categorized column fills, if it is one.
  int category_level = -1;
  // Only category keys make levels. With keys A (category), B (plain) and C (category), the column
  // of C gives level 1 and the column of B leaves -1.
  for (size_t k = 0, level = 0; k < c->design.keys.size(); ++k) {
    if (!c->design.keys[k].category) continue;
    if (c->design.keys[k].column == column) category_level = static_cast<int>(level);
    ++level;
  }
  if (key != nullptr) {
    for (uint32_t e : MatchingEntries(*c, *key, find_flags)) add(c->entries[e]);
    if (out->note_ids.empty()) status = ERR_NO_MATCH;
  } else {
    for (const Entry& e : c->entries) {
      const bool category = (e.note_id & NOTEID_CATEGORY) != 0;
      // For a category column, the entries of its level are taken, giving one value per category.
      // For other columns, or none, the entries with a note are taken, responses included.
      if (category_level >= 0 ? category && e.level == static_cast<uint16_t>(category_level) : !category) add(e);
    }
  }
  ViewClose(collection);
  return status;
}

}  // namespace view

[[nodiscard]] STATUS ViewLookupNotes(DBHANDLE db, const char* view_name, const char* key, uint16_t key_length,
                       uint16_t find_flags, DHANDLE* note_ids, uint32_t* count) {
  if (note_ids == nullptr) return ERR_BAD_ARGUMENT;
  *note_ids = 0;
  if (count) *count = 0;
  // A null key asks for the whole view, while a key of length 0 is still a search, for the empty
  // text. The pointer passed to Lookup keeps the two apart.
  const std::string key_text = key ? std::string(key, key_length) : std::string();
  LookupResult found;
  STATUS status = Lookup(db, view_name, key ? &key_text : nullptr, find_flags, kNoColumn, &found);
  if (status != NOERROR) return status;
  const std::vector<NOTEID>& ids = found.note_ids;
  DHANDLE handle = 0;
  // A view without documents is a success with handle 0 and count 0; nothing is allocated that the
  // caller would have to free.
  if (!ids.empty()) {
    if ((status = MemAlloc(ids.size() * sizeof(NOTEID), &handle)) != NOERROR) return status;
    std::memcpy(MemLock(handle), ids.data(), ids.size() * sizeof(NOTEID));
    MemUnlock(handle);
  }
  *note_ids = handle;
  if (count) *count = static_cast<uint32_t>(ids.size());
  return NOERROR;
}

// Only the pointer is kept, so the context must outlive the scope. Scopes must end in the reverse
// order of their start, on the thread that made them, because the current context is kept per
// thread.
ViewEvalScope::ViewEvalScope(const ViewEvalContext* context) : saved_(CurrentContext()) {
  SetContext(context);
}
ViewEvalScope::~ViewEvalScope() { SetContext(saved_); }

}  // namespace plat
