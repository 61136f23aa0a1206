// Selecting the notes of a database by a selection formula, a view or a
// full-text query into a collection (into an ID table:
// richtext/construct/note_id_selection.h).
#pragma once
#include <cstdint>

#include "collection/collection_node.h"
#include "platform/types.h"

class RAZAviZiredod;
class KavelCollection;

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
