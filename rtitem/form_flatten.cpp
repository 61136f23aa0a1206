// A form's body as one piece: every subform reference replaced by the
// subform's own body; computed subforms, named only at run time, dropped.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "platform/compute.h"
#include "session/session.h"

namespace {

constexpr uint16_t kFixupDocLinks = 10;
constexpr uint16_t kSubformNameSize = 132;
// Nested subforms are inlined one after another; a subform that names
// itself would never end, so the passes are bounded.
constexpr int kFlattenPassMax = 1000;

// Names of computed subforms: known only when the form is used.
bool IsComputedSubform(const char* name) {
  return std::strncmp(name, "Formula:", 8) == 0 || std::strcmp(name, "[Formula]") == 0;
}

// The item's note and the evaluation note computed with the form, so that
// the subforms' hide formulas see their fields. A formula that fails is
// the form's own: the flattening goes on.
void ComputeWithForm(plat::NOTEHANDLE note, plat::NOTEHANDLE eval_note, plat::NOTEHANDLE form) {
  (void)plat::NoteComputeWithForm(note, form, plat::CWF_CONTINUE_ON_ERROR, nullptr, nullptr);  // the form's own: it goes on
  if (eval_note && eval_note != note)
    (void)plat::NoteComputeWithForm(eval_note, form, plat::CWF_CONTINUE_ON_ERROR, nullptr, nullptr);  // likewise
}

// Inlines the subform the chunk addresses and removes its reference; false
// when the reference could not be removed.
bool InlineOneSubform(KavelRTChunk* chunk) {
  char name[kSubformNameSize] = {};
  chunk->GetPropertyText("SubformName", name, sizeof name);
  if (name[0] && !IsComputedSubform(name)) (void)chunk->AppendSubformBody(name, 1, 1);  // a subform whose body cannot be found is still removed
  return chunk->Remove() == 0;
}

}  // namespace

uint16_t KavelRTItem::FlattenForm(uint32_t note_handle) { return FlattenForm(note_handle, 0); }

uint16_t KavelRTItem::FlattenForm(uint32_t note_handle, uint32_t form_note_handle) {
  return Guarded(this, [&]() -> uint16_t {
    EvalNoteHandle = note_handle;
    if (Everything) (void)Everything->Fixup(kFixupDocLinks, "");  // links left unrepaired still render
    if (KavelRTChunk* chunk = DefineChunk("Subform 1")) {
      for (int pass = 0; pass < kFlattenPassMax && chunk->Exists(); ++pass) {
        if (form_note_handle) ComputeWithForm(Handle, note_handle, form_note_handle);
        if (!InlineOneSubform(chunk)) break;
      }
      delete chunk;
    }
    EvalNoteHandle = Handle;
    return 0;
  });
}
