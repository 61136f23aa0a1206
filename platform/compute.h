// Computing a note with a form: the default-value, computed,
// input-translation and input-validation formulas of the form's fields, in
// the order of the form's body ("$Body", its field records; see
// form_fields.h), on the note in memory (saving it is the caller's):
//
// - an editable field (flag 0x0002) that the note lacks gets its
//   default-value formula's result; then its input-translation formula, when
//   it has one, replaces the value;
// - a computed field (0x0100) with the store flag (0x0008) gets its formula's
//   result every time; one without it (computed for display) is left alone;
// - a field that is neither (computed when composed) gets its formula's
//   result only on a note never stored that lacks it;
// - an input-validation formula that ends in an error reports it.
//
// Rich text fields and formulas not compiled by this platform are skipped.
// A formula that ends in an error stores nothing and is reported to the
// callback (when given) with its phase. A nonzero answer of the callback
// stops the computation with that status; otherwise it stops with
// ERR_FORMULA_EVAL unless CWF_CONTINUE_ON_ERROR is set.
#pragma once
#include "platform/types.h"

namespace plat {

enum : uint32_t { CWF_CONTINUE_ON_ERROR = 0x0001 };
enum : uint16_t {
  CWF_PHASE_DEFAULT = 1,      // default-value or computed formula
  CWF_PHASE_TRANSLATION = 2,
  CWF_PHASE_VALIDATION = 3,
};

using ComputeErrorCallback = STATUS (*)(void* ctx, const char* field, uint16_t phase,
                                        STATUS error, const char* text);

// With form 0 the note's own form (its "Form" item, else the default form).
// ERR_NOTE_NOT_FOUND when there is no form; ERR_NOT_RENDERABLE when its body
// does not parse; a form without a body has no fields.
[[nodiscard]] STATUS NoteComputeWithForm(NOTEHANDLE note, NOTEHANDLE form, uint32_t flags,
                           ComputeErrorCallback callback, void* ctx);

}  // namespace plat
