// Selecting the notes of a database by a selection formula, a view or a
// full-text query, into an ID table or into a collection.
#pragma once
#include <cstdint>

#include "collection/collection_node.h"
#include "platform/formula.h"
#include "platform/types.h"

class RAZAviZiredod;
class KavelCollection;

// The process-wide keep list of a selection asked to keep its note IDs: at
// most kKeepListMax IDs in a heap block of 65,400 bytes that the caller who
// asked for it frees (and sets to null).
inline constexpr uint16_t kKeepListMax = 16350;
extern plat::NOTEID* SelectedNoteIDs;
extern uint16_t SelectedNoteCount;

// A text beginning "SELECT " that holds '@' or '=' is a selection formula;
// anything else names a view, whose entries (of the category `key` when
// given, or the thread of `note_id` with the key "<Thread>") are taken. The
// note IDs go into a new ID table that the caller frees; with `keep_list`
// they are also kept in SelectedNoteIDs. The view opened stays in the
// session's lookup slot for the caller to close. 0 or the failing status.
[[nodiscard]] plat::STATUS SelectNotesToIDTable(RAZAviZiredod* session, plat::DBHANDLE db, const char* selection,
                                  const char* key, const plat::NOTEID* note_id, plat::DHANDLE* id_table,
                                  int32_t keep_list);

// What the filling of one collection shares.
struct selection_info {
  KavelCollection* collection;
  plat::DBHANDLE db;
  collection_key key;  // the new node's key; the note UNID is filled per document
  uint32_t initial_count;
  uint32_t max_to_include;
  uint32_t skip_count;
  uint32_t report_interval;
  uint32_t skip_checks;
};

// Adds the documents a formula, view (optionally of a category key, or the
// thread of `note_id` with the key "<Thread>") or, with `full_text`, a
// full-text query chooses to the collection. Options: MaxToInclude=,
// ReportInterval=, SkipChecks=, LateBinding=, RestrictToForm=.
[[nodiscard]] plat::STATUS AddNotesBySelection(RAZAviZiredod* session, KavelCollection* collection, plat::DBHANDLE db,
                                 const char* selection, const char* key, const plat::NOTEID* note_id,
                                 int full_text, const char* options);
// One chosen document (by note ID, or with 0 by the UNID already in the
// key): 0 to go on, 20032 at a limit, 257 when the host interrupted.
[[nodiscard]] plat::STATUS AddNoteToCollection(RAZAviZiredod* session, selection_info* info, plat::NOTEID note_id,
                                 uint16_t indent_level);

// Runs the selection formula `text` ("SELECT @All": every document, nothing
// compiled) over the database's documents with the callback. A formula that
// does not compile or a failed search shows its message; 20032 from the
// callback counts as 0.
[[nodiscard]] plat::STATUS RunSelectionFormula(RAZAviZiredod* session, plat::DBHANDLE db, const char* text,
                                 plat::FormulaSearchCallback callback, void* context);
