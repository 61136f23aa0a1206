// Computing a note with a form (rules in compute.h).
#include "platform/compute.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/composite.h"
#include "platform/form_fields.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"

namespace plat {
namespace {

using form::Field;

constexpr uint16_t kRichText = 0x0001;

// Keeps the fields in body order, which is the order they are computed in. A record that does not
// parse is left out without stopping the walk.
[[nodiscard]] STATUS CollectFields(void* ctx, const char* record, uint16_t signature, uint32_t length) {
  Field field;
  if (signature == kSigField && form::ParseField(record, length, &field))
    static_cast<std::vector<Field>*>(ctx)->push_back(std::move(field));
  return NOERROR;
}

struct Run {
  NOTEHANDLE note;
  uint32_t flags;
  ComputeErrorCallback callback;
  void* ctx;
};

// The outcome of one formula: stored, skipped, or an error to report.
struct Evaluated {
  // False also when there is no formula or its evaluation failed; callers then leave the field as
  // it is.
  bool ran = false;       // the formula is ours and ran
  bool error = false;
  std::string value;      // type word and value
  std::string error_text;
};

Evaluated Evaluate(NOTEHANDLE note, const std::vector<uint8_t>& compiled) {
  Evaluated out;
  FORMULAHANDLE compute = 0;
  if (compiled.empty() ||
      FormulaComputeStart(compiled.data(), static_cast<uint32_t>(compiled.size()), &compute) != NOERROR)
    return out;  // none, or compiled elsewhere
  FormulaResult result{};
  if (FormulaComputeEvaluate(compute, note, &result) == NOERROR) {
    out.ran = true;
    const char* p = static_cast<const char*>(MemLock(result.value));
    // The result begins with a type word. It is kept with a value, where Store needs it, and cut
    // from an error's text.
    if (p != nullptr && result.length >= 2) {
      if (result.is_error) {
        out.error = true;
        out.error_text.assign(p + 2, result.length - 2);
      } else {
        out.value.assign(p, result.length);
      }
    }
    // The block is unlocked before it is freed, and the value has been copied out by then.
    if (p != nullptr) MemUnlock(result.value);
    MemFree(result.value);
  }
  FormulaComputeEnd(compute);
  return out;
}

// Reports an error: NOERROR to go on, else the status to stop with.
[[nodiscard]] STATUS Report(const Run& run, const Field& field, uint16_t phase, const Evaluated& e) {
  STATUS answer = NOERROR;
  if (run.callback)
    answer = run.callback(run.ctx, field.name.c_str(), phase, ERR_FORMULA_EVAL, e.error_text.c_str());
  // The callback's nonzero answer wins even with CWF_CONTINUE_ON_ERROR set; an answer of NOERROR
  // does not by itself let the computation go on.
  if (answer != NOERROR) return answer;
  if (run.flags & CWF_CONTINUE_ON_ERROR) return NOERROR;
  return ERR_FORMULA_EVAL;
}

// Needs a value of at least two bytes, which Apply checks. The type word is read low byte first,
// so bytes 0x01 0x05 give 0x0501.
[[nodiscard]] STATUS Store(const Run& run, const Field& field, const Evaluated& e) {
  const uint16_t type = static_cast<uint16_t>(static_cast<uint8_t>(e.value[0]) |
                                              static_cast<uint8_t>(e.value[1]) << 8);
  return ItemReplace(run.note, form::StoredItemFlags(field.flags), field.name.data(),
                     static_cast<uint16_t>(field.name.size()), type, e.value.data() + 2,
                     static_cast<uint32_t>(e.value.size() - 2));
}

// Runs a formula of the field and stores its result.
[[nodiscard]] STATUS Apply(const Run& run, const Field& field, const std::vector<uint8_t>& formula, uint16_t phase) {
  const Evaluated e = Evaluate(run.note, formula);
  if (!e.ran) return NOERROR;
  if (e.error) return Report(run, field, phase, e);
  // A formula that ran but gave no usable value leaves the item unchanged.
  if (e.value.size() < 2) return NOERROR;
  return Store(run, field, e);
}

[[nodiscard]] STATUS ComputeField(const Run& run, const Field& field, bool new_note) {
  if (field.data_type == kRichText || field.name.empty()) return NOERROR;
  // Taken before any formula of this field runs, so storing a default below does not alter the
  // choice.
  const bool present = ItemIsPresent(run.note, field.name.data(), static_cast<uint16_t>(field.name.size()));
  STATUS status = NOERROR;
  // Tested before the editable flag: a field with both flags is treated as computed.
  if (field.flags & form::kFieldComputed) {
    if (field.flags & form::kFieldStore) status = Apply(run, field, field.default_formula, CWF_PHASE_DEFAULT);
  } else if (field.flags & form::kFieldEditable) {
    if (!present) status = Apply(run, field, field.default_formula, CWF_PHASE_DEFAULT);
    // Runs on the note after the default was stored, so it can work on that value. It is skipped
    // when the default's error stops the computation.
    if (status == NOERROR) status = Apply(run, field, field.translation_formula, CWF_PHASE_TRANSLATION);
  } else if (new_note && !present) {
    status = Apply(run, field, field.default_formula, CWF_PHASE_DEFAULT);
  }
  if (status != NOERROR) return status;
  // Runs last, on the value as finally stored. Its result is never stored; only an error counts.
  const Evaluated check = Evaluate(run.note, field.validation_formula);
  if (check.ran && check.error) return Report(run, field, CWF_PHASE_VALIDATION, check);
  return NOERROR;
}

}  // namespace

[[nodiscard]] STATUS NoteComputeWithForm(NOTEHANDLE note, NOTEHANDLE form_note, uint32_t flags,
                           ComputeErrorCallback callback, void* ctx) {
  if (!NoteHandleValid(note)) return ERR_INVALID_HANDLE;
  // Nonzero only for a form opened here, which is then closed as soon as its body has been copied.
  NOTEHANDLE opened = 0;
  if (form_note == 0) {
    STATUS status = form::OpenFormOf(note, &opened);
    if (status != NOERROR) return status;
    form_note = opened;
  }
  std::string body;
  STATUS status = form::CompositeRecords(form_note, "$Body", &body);
  if (opened) NoteClose(opened);
  if (status == ERR_ITEM_NOT_FOUND) return NOERROR;
  if (status != NOERROR) return status;
  // All fields are gathered before the first formula runs, so a body that does not parse leaves
  // the note untouched.
  std::vector<Field> fields;
  if (CompositeEnumerate(body.data(), static_cast<uint32_t>(body.size()), CollectFields, &fields) != NOERROR)
    return ERR_NOT_RENDERABLE;
  NOTEID id = 0;
  // without an ID the note counts as new (0)
  (void)NoteGetHeader(note, NOTE_ID, &id);
  const Run run{note, flags, callback, ctx};
  for (const Field& field : fields)
    if ((status = ComputeField(run, field, id == 0)) != NOERROR) return status;
  return NOERROR;
}

}  // namespace plat
