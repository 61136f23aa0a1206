// Filling a collection from a selection: a formula, a view (all of it, one
// category, or one document's thread), or a full-text query. Each chosen
// document goes through AddNoteToCollection, which applies the collection's
// limits, skips and duplicate check.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/note_selection.h"
#include "collection/view_reading.h"
#include "platform/alloc_hook.h"
#include "platform/database.h"
#include "platform/design.h"
#include "platform/formula.h"
#include "platform/ftsearch.h"
#include "platform/idtable.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/view.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

inline constexpr uint16_t kNoteClassDocument = 1;
inline constexpr uint32_t kMaxToIncludeLimit = 99999;
inline constexpr size_t kRestrictFormMost = sizeof(view_iterator::form) - 1;
inline constexpr plat::NOTEID kCategoryEntry = 0x80000000u;
inline constexpr uint32_t kEntryMask =
    plat::READ_MASK_NOTEUNID | plat::READ_MASK_NOTECLASS | plat::READ_MASK_INDENTLEVELS;
inline constexpr uint32_t kEntrySize = sizeof(plat::UNIVERSALNOTEID) + 2 + 2;

// A decimal option as a 32-bit number, 0 without one: a number past 32 bits
// reads as the largest, a negative one as the unsigned value of its bits.
uint32_t OptionUnsigned(const char* options, const char* key, char* scratch) {
  return GetOptionNumber(options, key, scratch, 0, UINT32_MAX, 0);
}

bool OpenNoteUNID(plat::DBHANDLE db, plat::NOTEID id, plat::UNIVERSALNOTEID* unid) {
  plat::NOTEHANDLE note = 0;
  if (plat::NoteOpen(db, id, 0, &note) != 0) return false;
  plat::ORIGINATORID oid{};
  (void)plat::NoteGetHeader(note, plat::NOTE_OID, &oid);  // a note without one keeps the zero ID
  plat::NoteClose(note);
  memcpy(unid, &oid, sizeof *unid);
  return true;
}

bool NoteOfUNIDOpens(plat::DBHANDLE db, const plat::UNIVERSALNOTEID* unid) {
  plat::NOTEHANDLE note = 0;
  if (plat::NoteOpenByUNID(db, unid, 0, &note) != 0) return false;
  plat::NoteClose(note);
  return true;
}

// ---- callbacks

struct SearchContext {
  RAZAviZiredod* session;
  selection_info* info;
};

[[nodiscard]] plat::STATUS SearchMatchToCollection(void* context, const plat::FormulaSearchMatch& match) {
  auto* search = static_cast<SearchContext*>(context);
  if (!(match.match_flags & plat::SEARCH_MATCH)) return 0;
  memcpy(&search->info->key.note_unid, &match.oid, sizeof(plat::UNIVERSALNOTEID));
  return AddNoteToCollection(search->session, search->info, 0, 0);
}

[[nodiscard]] plat::STATUS AddByFullText(RAZAviZiredod* session, selection_info* info, const char* query) {
  plat::HFTSEARCH search = 0;
  if (plat::STATUS status = plat::FTOpenSearch(&search)) return status;
  plat::DHANDLE hits = 0;
  uint32_t hit_count = 0;
  plat::STATUS status =
      plat::FTSearch(info->db, &search, 0, query, plat::FT_SEARCH_RET_IDTABLE, 0, &hits, &hit_count);
  if (status == 0 && hits) {
    plat::NOTEID id = 0;
    for (bool first = true; status == 0 && plat::IdScan(hits, first, &id); first = false)
      status = AddNoteToCollection(session, info, id, 0);
  }
  if (hits) plat::IdDestroy(hits);
  (void)plat::FTCloseSearch(search);  // a release: the search goes whatever it answers
  return status == kStatusLimitReached ? 0 : status;
}

[[nodiscard]] plat::STATUS AddByFormulaSearch(RAZAviZiredod* session, selection_info* info, const char* text) {
  SearchContext context{session, info};
  return RunSelectionFormula(session, info->db, text, SearchMatchToCollection, &context);
}

// ---- views

[[nodiscard]] plat::STATUS FindViewNote(plat::DBHANDLE db, const char* name, plat::NOTEID* id) {
  return plat::DesignLookup(db, kNoteClassView, kViewDesignPattern, name,
                            ShortTextLength(name), id);
}

// The view's design note: by UNID text, by name, by folder alias.
[[nodiscard]] plat::STATUS ResolveView(plat::DBHANDLE db, const char* text, plat::NOTEID* id) {
  plat::STATUS status = plat::ERR_ITEM_NOT_FOUND;
  plat::UNIVERSALNOTEID unid{};
  if (strlen(text) == 32 && ParseUNIDText(&unid, text, 0, 0, 0)) status = plat::NoteIDFromUNID(db, &unid, id);
  if (status == 0) return 0;
  status = FindViewNote(db, text, id);
  if (status == 0) return 0;
  LogText(status, "Failed to find '%s' view", text);
  if (const char* alias = FolderAlias(text)) status = FindViewNote(db, alias, id);
  return status;
}

// 1173 for a view whose design flags say it is not read here.
[[nodiscard]] plat::STATUS CheckViewFlags(plat::DBHANDLE db, plat::NOTEID id) {
  plat::NOTEHANDLE note = 0;
  if (plat::STATUS status = plat::NoteOpen(db, id, 0, &note)) return status;
  // The flags are read whole: a letter past the first 15 decides as well.
  const std::string flags = ItemTextWhole(note, "$Flags", UINT16_MAX);
  plat::NoteClose(note);
  return flags.find_first_of("G^") != std::string::npos ? kStatusViewNotReadable : 0;
}

// Adds each document of the batch; the first status other than 0.
[[nodiscard]] plat::STATUS AddBatch(RAZAviZiredod* session, selection_info* info, const ViewBatch& batch) {
  if (!batch.buffer) return 0;
  const auto* bytes = static_cast<const uint8_t*>(plat::MemLock(batch.buffer));
  const uint32_t entries = batch.Entries(kEntrySize);
  plat::STATUS status = 0;
  for (uint32_t i = 0; i < entries && status == 0; ++i) {
    const uint8_t* entry = bytes + i * kEntrySize;
    uint16_t note_class = 0, level = 0;
    memcpy(&note_class, entry + 16, 2);
    memcpy(&level, entry + 18, 2);
    if (!(note_class & kNoteClassDocument)) continue;
    memcpy(&info->key.note_unid, entry, sizeof(plat::UNIVERSALNOTEID));
    status = AddNoteToCollection(session, info, 0, level);
  }
  plat::MemUnlock(batch.buffer);
  return status;
}

// Entries (category entries included) before the document's own entry;
// 1028 when the view does not hold it.
[[nodiscard]] plat::STATUS FindThreadStart(plat::HCOLLECTION collection, plat::NOTEID note_id, uint32_t* before) {
  plat::COLLECTIONPOSITION position{};
  plat::ViewPositionFirst(&position);
  ViewBatch batch;
  uint32_t seen = 0;
  bool first = true;
  do {
    if (plat::STATUS status =
            batch.ReadOn(collection, &position, first, plat::VIEW_ALL_ENTRIES, plat::READ_MASK_NOTEID))
      return status;
    first = false;
    if (batch.returned == 0 || !batch.buffer) break;
    const auto* ids = static_cast<const plat::NOTEID*>(plat::MemLock(batch.buffer));
    const uint32_t entries = batch.Entries(sizeof(plat::NOTEID));
    for (uint32_t i = 0; i < entries; ++i, ++seen) {
      if (!(ids[i] & kCategoryEntry) && ids[i] == note_id) {
        plat::MemUnlock(batch.buffer);
        *before = seen;
        return 0;
      }
    }
    plat::MemUnlock(batch.buffer);
  } while (batch.More());
  return plat::ERR_NO_MATCH;
}

// The document of the thread and every response below it. Later reads stay
// among its descendants.
[[nodiscard]] plat::STATUS AddThread(RAZAviZiredod* session, selection_info* info, plat::HCOLLECTION collection,
                       uint32_t before) {
  plat::COLLECTIONPOSITION position{};
  plat::ViewPositionFirst(&position);
  ViewBatch batch;
  if (plat::STATUS status =
          batch.Read(collection, &position, plat::NAVIGATE_NEXT, before, plat::NAVIGATE_NEXT, 1, kEntryMask))
    return status;
  if (plat::STATUS status = AddBatch(session, info, batch)) return status;
  position.MinLevel = 0;
  do {
    if (plat::STATUS status = batch.Read(collection, &position, plat::NAVIGATE_ALL_DESCENDANTS, 1,
                                         plat::NAVIGATE_ALL_DESCENDANTS, plat::VIEW_ALL_ENTRIES, kEntryMask))
      return status;
    if (batch.returned == 0) break;
    if (plat::STATUS status = AddBatch(session, info, batch)) return status;
  } while (batch.More());
  return 0;
}

[[nodiscard]] plat::STATUS AddRange(RAZAviZiredod* session, selection_info* info, plat::HCOLLECTION collection,
                      plat::COLLECTIONPOSITION* position, uint32_t count) {
  ViewBatch batch;
  bool first = true;
  do {
    if (plat::STATUS status = batch.ReadOn(collection, position, first, count, kEntryMask))
      return status;
    first = false;
    if (batch.returned == 0) break;
    // A range of entries (a key's) is read in as many reads as it takes,
    // each asking for the entries still to come.
    if (count != plat::VIEW_ALL_ENTRIES) count -= batch.returned < count ? batch.returned : count;
    if (plat::STATUS status = AddBatch(session, info, batch)) return status;
  } while (batch.More() && count > 0);
  return 0;
}

[[nodiscard]] plat::STATUS AddLateBound(selection_info* info, plat::HCOLLECTION collection,
                          const char* options) {
  info->collection->EntriesProcessed = 0;
  plat::COLLECTIONPOSITION position{};
  plat::ViewPositionFirst(&position);
  ViewBatch batch;
  if (plat::STATUS status = batch.Read(collection, &position, plat::NAVIGATE_CURRENT, 0, plat::NAVIGATE_NEXT, 1,
                                       plat::READ_MASK_NOTEUNID)) {
    plat::ViewClose(collection);
    return status;
  }
  // A view without entries has nothing to stand for: nothing is added, as
  // when the same view is read at once, and that is no failure.
  if (batch.returned == 0 || batch.length < sizeof(plat::UNIVERSALNOTEID)) {
    plat::ViewClose(collection);
    return 0;
  }
  // The form is kept in a field of 63 characters: a longer name is refused,
  // as cut short it would restrict the node to another form.
  std::string form;
  (void)GetOptionValueWhole(options, "RestrictToForm=", &form);  // without it no form restricts the node
  if (form.size() > kRestrictFormMost) {
    plat::ViewClose(collection);
    return kStatusValueTooLarge;
  }
  memcpy(&info->key.note_unid, plat::MemLock(batch.buffer), sizeof(plat::UNIVERSALNOTEID));
  plat::MemUnlock(batch.buffer);
  auto* node = plat::AllocationAllowed()
                   ? new (std::nothrow) kavel_collection(info->collection, collection, &info->key, form.c_str())
                   : nullptr;
  // A node without its iterator is not linked and has not taken the view.
  if (!node || !node->IsViewBacked()) {
    delete node;
    plat::ViewClose(collection);
    return kStatusOutOfMemory;
  }
  return 0;
}

bool IsThreadKey(const char* key) { return key && CompareAsciiNoCase(key, "<Thread>") == 0; }

[[nodiscard]] plat::STATUS AddByView(RAZAviZiredod* session, selection_info* info, const char* text, const char* key,
                       const plat::NOTEID* note_id, bool late_binding, const char* options) {
  plat::NOTEID view_id = 0;
  plat::STATUS status = ResolveView(info->db, text, &view_id);
  if (status == 0) status = CheckViewFlags(info->db, view_id);
  if (status == kStatusViewNotReadable) return status;
  if (status) {
    ShowViewMessage(session, "%s: View '%s' not found", text);
    return status;
  }
  plat::HCOLLECTION collection = 0;
  if ((status = plat::ViewOpen(info->db, view_id, 0, &collection))) return status;
  if (late_binding) return AddLateBound(info, collection, options);
  const bool thread = IsThreadKey(key) && note_id;
  plat::COLLECTIONPOSITION position{};
  plat::ViewPositionFirst(&position);
  uint32_t count = plat::VIEW_ALL_ENTRIES, before = 0;
  if (thread)
    status = FindThreadStart(collection, *note_id, &before);
  else if (key && *key)
    status = plat::ViewFindByKey(collection, key, ShortTextLength(key), plat::FIND_EXACT,
                                 &position, &count);
  if (status) {
    plat::ViewClose(collection);
    return (status & 0x3FFF) == plat::ERR_NO_MATCH ? 0 : status;
  }
  status = thread ? AddThread(session, info, collection, before) : AddRange(session, info, collection, &position, count);
  plat::ViewClose(collection);
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS AddNoteToCollection(RAZAviZiredod* /*session*/, selection_info* info, plat::NOTEID note_id,
                                 uint16_t indent_level) {
  KavelCollection* c = info->collection;
  const uint32_t added = c->Count - info->initial_count;
  // MaxDocs bounds the whole collection, not the documents of this selection.
  if (info->initial_count > c->Count || added >= c->MaxToAdd || c->Count >= c->MaxDocs) return kStatusLimitReached;
  if (info->max_to_include && c->Count >= info->max_to_include) return 0;
  if (note_id) {
    if (!OpenNoteUNID(info->db, note_id, &info->key.note_unid)) return 0;
    c->EntriesProcessed += 1;
    if (info->skip_count) {
      info->skip_count -= 1;
      return 0;
    }
  } else if (info->skip_count || info->max_to_include) {
    if (!NoteOfUNIDOpens(info->db, &info->key.note_unid)) return 0;
    c->EntriesProcessed += 1;
    if (info->skip_count) {
      info->skip_count -= 1;
      return 0;
    }
  }
  if (info->skip_checks || !c->ExistsInCollection(&info->key.note_unid)) {
    kavel_collection* node = NewDocumentNode(c, &info->key, 0);
    if (!node) return kStatusOutOfMemory;
    node->response_level = indent_level;
  }
  if (info->report_interval && c->Count % info->report_interval == 0) {
    char message[kMessageTextSize];
    snprintf(message, sizeof message, "Collection now has %ld entries", static_cast<long>(c->Count));
    ShowStatusMessage(message);
  }
  if (InterruptionHook hook = GetInterruptionHook(); hook && hook()) {
    ShowStatusMessage("TARNO: Interrupted by user!");
    return kStatusBadInput;
  }
  return 0;
}

[[nodiscard]] plat::STATUS AddNotesBySelection(RAZAviZiredod* session, KavelCollection* collection, plat::DBHANDLE db,
                                 const char* selection, const char* key, const plat::NOTEID* note_id,
                                 int full_text, const char* options) {
  if (!session || !collection || !db || !selection) return kStatusBadInput;
  selection_info info{};
  plat::DbInfo db_info{};
  if (plat::STATUS status = plat::DbGetInfo(db, &db_info)) return status;
  info.key.replica_id = db_info.replica_id;
  info.collection = collection;
  info.db = db;
  info.initial_count = collection->Count;
  info.skip_count = collection->SkipInitial;
  char scratch[32];
  info.max_to_include = OptionUnsigned(options, "MaxToInclude=", scratch);
  if (info.max_to_include > kMaxToIncludeLimit) info.max_to_include = kMaxToIncludeLimit;
  info.report_interval = OptionUnsigned(options, "ReportInterval=", scratch);
  info.skip_checks = GetOptionYesNo(options, "SkipChecks=", scratch, 0) ? 1 : 0;
  const bool late_binding = !(key && *key) && GetOptionYesNo(options, "LateBinding=", scratch, 0);
  collection->EntriesProcessed = 0;
  if (full_text && *selection) return AddByFullText(session, &info, selection);
  if (IsSelectionFormula(selection)) return AddByFormulaSearch(session, &info, selection);
  return AddByView(session, &info, selection, key, note_id, late_binding, options);
}
