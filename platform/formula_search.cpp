// Formula search: a selection formula evaluated on every note of a class.
#include <new>

#include "platform/database.h"
#include "platform/formula.h"
#include "platform/formula_compiler.h"
#include "platform/formula_eval.h"
#include "platform/note.h"
#include "platform/status.h"

namespace plat {
namespace {

struct Search {
  DBHANDLE db;
  const formula::Formula* formula;
  uint32_t options;
  FormulaSearchCallback callback;
  void* ctx;
};

[[nodiscard]] STATUS VisitNote(void* ctx, NOTEID note_id, uint16_t note_class) {
  auto* s = static_cast<Search*>(ctx);
  NOTEHANDLE note = 0;
  // A note that went away since the scan listed it is passed over.
  if (NoteOpen(s->db, note_id, OPEN_DEFAULT, &note) != NOERROR) return NOERROR;
  bool selected = true;
  if (s->formula != nullptr) {
    formula::Evaluator ev(note);
    selected = ev.Run(*s->formula).selected;
  }
  STATUS status = NOERROR;
  if (selected || (s->options & SEARCH_ALL_NOTES)) {
    FormulaSearchMatch match{};
    match.note_id = note_id;
    match.note_class = note_class;
    match.match_flags = selected ? SEARCH_MATCH : 0;
    match.note = note;
    // without an originator ID the zero ID stands
    (void)NoteGetHeader(note, NOTE_OID, &match.oid);
    status = s->callback(s->ctx, match);
  }
  NoteClose(note);
  return status;
}

}  // namespace

[[nodiscard]] STATUS FormulaSearch(DBHANDLE db, const void* compiled, uint32_t compiled_len, uint16_t class_mask,
                     uint32_t options, FormulaSearchCallback callback, void* ctx) {
  if (callback == nullptr) return ERR_BAD_ARGUMENT;
  try {
    formula::Formula f;
    const bool every_note = compiled == nullptr && compiled_len == 0;
    if (!every_note)
      if (STATUS s = formula::Decode(compiled, compiled_len, &f); s != NOERROR) return s;
    Search search{db, every_note ? nullptr : &f, options, callback, ctx};
    return DbScanNotes(db, class_mask, VisitNote, &search);
  } catch (std::bad_alloc&) {
    return ERR_NO_MEMORY;
  }
}

}  // namespace plat
