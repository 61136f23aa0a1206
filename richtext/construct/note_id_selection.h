// Selecting the notes of a database by a selection formula or a view into
// an ID table, and running a selection formula over its documents.
#pragma once
#include <cstdint>

#include "platform/formula.h"
#include "platform/types.h"

class RAZAviZiredod;

// The design-flag pattern of the views a selection looks up.
inline constexpr const char* kViewDesignPattern = "-G40n^";
inline constexpr uint16_t kNoteClassView = 8;

// The most note IDs the keep list of a selection holds (the session's
// selected_note_ids).
inline constexpr uint16_t kKeepListMax = 16350;

// A text beginning "SELECT " that holds '@' or '=' is a selection formula;
// anything else names a view, whose entries (of the category `key` when
// given, or the thread of `note_id` with the key "<Thread>") are taken. The
// note IDs go into a new ID table that the caller frees; with `keep_list`
// they are also kept in the session's keep list (selected_note_ids, which a
// new one replaces). The view opened stays in the session's lookup slot for
// the caller to close. 0 or the failing status.
[[nodiscard]] plat::STATUS SelectNotesToIDTable(RAZAviZiredod* session, plat::DBHANDLE db, const char* selection,
                                  const char* key, const plat::NOTEID* note_id, plat::DHANDLE* id_table,
                                  int32_t keep_list);

// Runs the selection formula `text` ("SELECT @All": every document, nothing
// compiled) over the database's documents with the callback. A formula that
// does not compile or a failed search shows its message; 20032 from the
// callback counts as 0.
[[nodiscard]] plat::STATUS RunSelectionFormula(RAZAviZiredod* session, plat::DBHANDLE db, const char* text,
                                 plat::FormulaSearchCallback callback, void* context);
