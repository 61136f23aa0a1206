// Formulas the renderer evaluates: formulas whose result is rendered as text,
// and hide-when formulas. Formulas come from documents: evaluating one never
// changes the rendered note.
#pragma once
#include <cstdint>
#include <string>

#include "platform/formula.h"
#include "render/render_context.h"

// Evaluates the compiled formula on the note and leaves the note as it was:
// a formula that may write fields (a field assignment, @SetField, @Eval)
// runs on a copy of the note in memory. The result's value is the caller's
// to free. The platform's status.
[[nodiscard]] plat::STATUS EvaluateFormulaUnchanged(plat::NOTEHANDLE note, const void* compiled, uint32_t length,
                                      plat::FormulaResult* result);

// A formula given as text: compiled, rewritten for the FormulaTrue= flags,
// evaluated on the rendered note, its result as text, whole (a formula that
// does not compile or evaluate: its own text).
struct formula_text {
  std::string text;
  plat::STATUS compile_status = 0;  // why a formula given as text did not compile
};
formula_text EvaluateTextFormula(render_info* context, const char* text, uint16_t length);
// A compiled formula (a computed-text hotspot's), rewritten for the
// FormulaTrue= flags and evaluated on the rendered note; its result as text,
// empty when it fails or gives an error.
formula_text EvaluateCompiledFormula(render_info* context, const void* compiled, uint16_t length);

// 1 when the compiled hide-when formula hides its element on the rendered
// note (a number, or first number of a list, other than 0; NaN hides), else
// 0. Rewritten first for the FormulaTrue= flags.
int HideWhenFormulaHides(render_info* context, const void* compiled, uint16_t length);
