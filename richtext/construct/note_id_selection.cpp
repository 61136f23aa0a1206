// Selecting documents of one database by a selection formula or a view into
// a new ID table.
#include "richtext/construct/note_id_selection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "platform/alloc_hook.h"
#include "platform/charset.h"
#include "platform/design.h"
#include "platform/database.h"
#include "platform/formula.h"
#include "platform/ftsearch.h"
#include "platform/idtable.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/view.h"
#include "richtext/construct/selection_text.h"
#include "richtext/construct/view_batch.h"
#include "session/session.h"

namespace {

// This bit in an entry's ID marks a category row, which stands for no document.
inline constexpr plat::NOTEID kCategoryEntry = 0x80000000u;
inline constexpr uint16_t kNoteClassDocument = 1;
// The block must have room for kKeepListMax IDs, since the loops that fill it check only that
// count.
inline constexpr size_t kKeepListBytes = 65400;
inline constexpr size_t kPlatformTextMax = 200;

// A message, cut to the message size
// between whole characters.
void ShowWholeMessage(std::string message) {
  // One byte of the message size is held back for the terminating zero.
  message.resize(plat::WholeCharacterLength(plat::CS_LMBCS, message, kMessageTextSize - 1));
  ShowStatusMessage(message.c_str());
}

// ---- formulas

// The selection formula compiled (with an empty text constant after it, as
// a formula must end in a value), or no formula for "SELECT @All".
struct CompiledSelection {
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  // The struct owns the compiled formula and frees it on every way out of the caller. A copy would
  // free the same handle twice.
  ~CompiledSelection() {
    if (handle) plat::MemFree(handle);
  }
};

[[nodiscard]] plat::STATUS CompileSelection(RAZAviZiredod* session, const char* text, CompiledSelection* out) {
  // Success with the handle still 0 means "select everything"; RunSelectionFormula then searches
  // with a null formula of length 0.
  if (IsSelectAll(text)) return 0;
  // The formula text is held to the size of the session's return area.
  const std::string formula = std::string(text) + "; \"\"";
  // Starting from the compile error makes a formula that is too long fail with the same status and
  // message as one that does not compile.
  plat::STATUS status = plat::ERR_FORMULA_COMPILE;
  if (formula.size() < kReturnAreaSize)
    status = plat::FormulaCompile(formula.data(), static_cast<uint32_t>(formula.size()), &out->handle, &out->length);
  if (status) ShowWholeMessage(std::string(session->ProductName) + ": Selection formula '" + text + "' does not compile");
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS RunSelectionFormula(RAZAviZiredod* session, plat::DBHANDLE db, const char* text,
                                 plat::FormulaSearchCallback callback, void* context) {
  CompiledSelection compiled;
  if (plat::STATUS status = CompileSelection(session, text, &compiled)) return status;
  // The formula must stay locked for the whole search, which reads it through this pointer. It is
  // unlocked before `compiled` goes out of scope and frees it.
  const void* formula = compiled.handle ? plat::MemLock(compiled.handle) : nullptr;
  plat::STATUS status =
      plat::FormulaSearch(db, formula, compiled.length, kNoteClassDocument, 0, callback, context);
  if (compiled.handle) plat::MemUnlock(compiled.handle);
  // Stopping at the limit counts as success, so the matches handed to the callback up to then
  // stand.
  if (status == kStatusLimitReached) return 0;
  // Bad input is returned without a message; other failures are shown to the user along with the
  // formula.
  if (status && status != kStatusBadInput) {
    char notes_text[kPlatformTextMax + 1];
    plat::StatusText(status, notes_text, sizeof notes_text);
    ShowWholeMessage(std::string(session->ProductName) + ": " + notes_text + " with formula '" + text + "'");
  }
  return status;
}

namespace {

// ---- the keep list

// A new empty keep list in place of the session's old one.
bool NewKeepList(SessionGlobals* g) {
  if (!g) return false;
  // The old list goes first, so a failed allocation leaves a null list with a count of 0 and not
  // the earlier selection.
  free(g->selected_note_ids);
  g->selected_note_ids = plat::AllocationAllowed() ? static_cast<plat::NOTEID*>(malloc(kKeepListBytes)) : nullptr;
  g->selected_note_count = 0;
  return g->selected_note_ids != nullptr;
}

void DropKeepList(SessionGlobals* g) {
  free(g->selected_note_ids);
  g->selected_note_ids = nullptr;
  g->selected_note_count = 0;
}

// 263 when the list cannot be had.
[[nodiscard]] plat::STATUS KeepTableIDs(SessionGlobals* g, plat::DHANDLE table) {
  // Missing globals also end here, as NewKeepList refuses them.
  if (!NewKeepList(g)) return kStatusOutOfMemory;
  plat::NOTEID id = 0;
  // The count is tested before the scan, so the list is never written past its end. IDs beyond the
  // maximum stay in the table and are missing only from the list.
  for (bool first = true; g->selected_note_count < kKeepListMax && plat::IdScan(table, first, &id); first = false)
    g->selected_note_ids[g->selected_note_count++] = id;
  return 0;
}

[[nodiscard]] plat::STATUS SearchMatchToIDTable(void* context, const plat::FormulaSearchMatch& match) {
  // The context is the address of the table handle that SelectNotesToIDTable passes in. Entries
  // without the match bit are skipped without ending the search.
  if (!(match.match_flags & plat::SEARCH_MATCH)) return 0;
  return plat::IdInsert(*static_cast<plat::DHANDLE*>(context), match.note_id);
}

// ---- views

[[nodiscard]] plat::STATUS FindView(plat::DBHANDLE db, const char* name, plat::NOTEID* id) {
  return plat::DesignLookup(db, kNoteClassView, kViewDesignPattern, name,
                            ShortTextLength(name), id);
}

// The note IDs of the view's entries from the position into the table.
[[nodiscard]] plat::STATUS ReadViewIDs(plat::HCOLLECTION collection, plat::COLLECTIONPOSITION* position, uint32_t count,
                         plat::DHANDLE table, SessionGlobals* g, int keep) {
  // With `keep` set, the caller must have made a new keep list already. A key's range is counted
  // down by what each read returns: of 500 entries, a first read of 300 leaves 200 to ask for.
  bool first = true;
  ViewBatch read;
  do {
    if (plat::STATUS status = read.ReadOn(collection, position, first, count, plat::READ_MASK_NOTEID))
      return status;
    // A read that returns nothing ends the loop, which could otherwise repeat without getting any
    // further.
    if (read.returned == 0) break;
    first = false;
    // A range of entries (a key's) is read in as many reads as it takes,
    // each asking for the entries still to come.
    if (count != plat::VIEW_ALL_ENTRIES) count -= read.returned < count ? read.returned : count;
    const auto* ids = static_cast<const plat::NOTEID*>(plat::MemLock(read.buffer));
    const uint32_t entries = read.Entries(sizeof(plat::NOTEID));
    plat::STATUS status = 0;
    for (uint32_t i = 0; i < entries && !status; ++i) {
      // A full keep list also stops the filling of the table, so the two cover the same documents.
      // This differs from the formula path, where the table holds all matches.
      if (keep && g->selected_note_count >= kKeepListMax) break;
      if (ids[i] & kCategoryEntry) continue;
      // The list follows the order of the view, and a document that the view shows twice is
      // entered twice.
      if (keep) g->selected_note_ids[g->selected_note_count++] = ids[i];
      status = plat::IdInsert(table, ids[i]);
    }
    // The buffer is unlocked before the status is looked at, so a failed insert does not leave it
    // locked.
    plat::MemUnlock(read.buffer);
    if (status) {
      // A partly filled list is dropped, so that later code does not take it for a complete
      // selection.
      if (keep) DropKeepList(g);
      return status;
    }
  } while (read.More() && count > 0 && !(keep && g->selected_note_count >= kKeepListMax));
  return 0;
}

[[nodiscard]] plat::STATUS SelectViewToTable(RAZAviZiredod* session, plat::DBHANDLE db, const char* name, const char* key,
                               plat::DHANDLE table, int keep) {
  SessionGlobals* g = session->Globals;
  plat::HCOLLECTION collection = 0;
  // With a key and a view already held by the session, that view is searched and `name` is not
  // looked up at all. This spares reopening the view for each key.
  if (key && g && g->lookup_view) {
    collection = g->lookup_view;
  } else {
    plat::NOTEID view_id = 0;
    if (plat::STATUS status = FindView(db, name, &view_id)) {
      ShowWholeMessage(std::string(session->ProductName) + ": View '" + name + "' not found");
      return status;
    }
    if (plat::STATUS status = plat::ViewOpen(db, view_id, 0, &collection)) return status;
    // Whenever there are globals, the newly opened view becomes the held one and the session owns
    // it; the one held before is closed first. Without globals this function owns the collection,
    // which is why each later exit closes it only if `g` is null.
    if (g && (!key || !g->lookup_view)) {
      if (g->lookup_view) plat::ViewClose(g->lookup_view);
      g->lookup_view = collection;
    }
  }
  // The IDs of this selection only: a view or category that holds none
  // leaves an empty keep list, never the one of an earlier selection.
  if (g) g->selected_note_count = 0;
  if (keep && !NewKeepList(g)) {
    if (!g) plat::ViewClose(collection);
    return kStatusOutOfMemory;
  }
  plat::COLLECTIONPOSITION position{};
  plat::ViewPositionFirst(&position);
  uint32_t count = plat::VIEW_ALL_ENTRIES;
  if (key) {
    // The search sets both the start position and the number of entries under the key, which
    // replace the whole-view values set above.
    plat::STATUS status = plat::ViewFindByKey(collection, key, ShortTextLength(key),
                                              plat::FIND_CASE_INSENSITIVE, &position, &count);
    // The mask drops the two top bits of the status before the comparison. A key without a match
    // is no error: the function returns 0 and the table stays empty.
    if ((status & 0x3FFF) == plat::ERR_NO_MATCH) status = 0, count = 0;
    if (status || count == 0) {
      if (!g) plat::ViewClose(collection);
      return status;
    }
  }
  plat::STATUS status = ReadViewIDs(collection, &position, count, table, g, keep);
  if (status == 0 && keep && g->selected_note_count >= kKeepListMax)
    LogText(0, "Selection of view '%s' kept its first %u documents", name, unsigned{kKeepListMax});
  if (!g) plat::ViewClose(collection);
  return status;
}

}  // namespace

// On success the caller receives the table and must destroy it. On failure it is destroyed here
// and `*id_table` stays 0.
[[nodiscard]] plat::STATUS SelectNotesToIDTable(RAZAviZiredod* session, plat::DBHANDLE db, const char* selection,
                                  const char* key, const plat::NOTEID* /*note_id*/, plat::DHANDLE* id_table,
                                  int32_t keep_list) {
  if (!session || !id_table || !selection) return kStatusBadInput;
  *id_table = 0;
  plat::DHANDLE table = 0;
  if (plat::STATUS status = plat::IdCreate(&table)) return status;
  plat::STATUS status = 0;
  // Given a key and a held view, the selection text is not even tested for being a formula; the
  // held view answers.
  const bool uses_held_view = key && session->Globals && session->Globals->lookup_view;
  if (!uses_held_view && IsSelectionFormula(selection)) {
    status = RunSelectionFormula(session, db, selection, SearchMatchToIDTable, &table);
    SessionGlobals* g = session->Globals;
    // Resets the count even when no list is wanted, so that IDs kept by an earlier selection do
    // not pass for this one's.
    if (!status && g) g->selected_note_count = 0;
    if (!status && keep_list) status = KeepTableIDs(g, table);
  } else {
    status = SelectViewToTable(session, db, selection, key, table, keep_list);
  }
  if (status) {
    plat::IdDestroy(table);
    return status;
  }
  *id_table = table;
  return 0;
}
