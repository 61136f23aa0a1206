// Formulas of the renderer: evaluated on the rendered note without changing
// it, their results turned into text.
#include "render/text_formula.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/statuses.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/timedate.h"
#include "render/option_flags.h"
#include "render/stream_internal.h"
#include "render/text_services.h"
#include "session/session.h"

namespace {

// Compiles and runs formulas for the renderer and turns their results into text or into a decision
// to hide. The entry points work on a private copy of the code, let Prepare rewrite it and pass it
// to EvaluateFormulaUnchanged, which runs it on the rendered note or, if it may write, on a
// temporary duplicate. A result arrives as a memory handle whose value begins with a two-byte type
// word; the function that asked for it locks, reads, unlocks and frees it.
constexpr uint32_t kTypeWord = 2;

// Whether the formula can write to its note. Read from its text: any field
// assignment or field function, and @Eval, whose text is only known when it
// runs. A formula whose text cannot be read counts as writing.
bool FormulaMayWrite(const void* compiled, uint32_t length) {
  plat::DHANDLE text_handle = 0;
  uint32_t text_length = 0;
  if (plat::FormulaDecompile(compiled, length, &text_handle, &text_length) != plat::NOERROR)
    return true;
  const auto* text = static_cast<const char*>(plat::MemLock(text_handle));
  // The text is copied so that its handle can be freed before the search.
  std::string lower(text ? text : "", text ? text_length : 0);
  plat::MemUnlock(text_handle);
  plat::MemFree(text_handle);
  for (char& ch : lower) ch = AsciiLower(ch);
  // `text` serves only as a null test by now, its memory being freed. The search is broad on
  // purpose of caution: the word "field" inside a quoted string also counts as writing, which
  // costs no more than a duplicate of the note.
  return !text || lower.find("field") != std::string::npos ||
         lower.find("@eval") != std::string::npos;
}

const char* ItemName(const render_info* c) {
  return c->RenderedItem && c->RenderedItem->FieldName ? c->RenderedItem->FieldName : "";
}

// The result as the text converter renders it.
std::string ResultText(const plat::FormulaResult& result, const uint8_t* value) {
  return FormulaResultText(result.type, value, result.length);
}

// Compiles formula text; the compiled bytes in `compiled` (room for the
// rewriting to grow), or false.
plat::STATUS Compile(const char* text, uint32_t length, std::string* compiled) {
  plat::DHANDLE handle = 0;
  uint32_t compiled_length = 0;
  if (plat::STATUS status = plat::FormulaCompile(text, length, &handle, &compiled_length)) return status;
  const auto* bytes = static_cast<const char*>(plat::MemLock(handle));
  if (bytes) compiled->assign(bytes, compiled_length);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  // Tested after the unlock and free, so the handle is released on this path too.
  if (!bytes) return kStatusOutOfMemory;
  return plat::NOERROR;
}

// Rewrites a compiled formula in `code` for the context's FormulaTrue= flags.
void Prepare(const render_info* c, std::string* code) {
  // The rewriting takes 16-bit sizes, so longer code runs as it was compiled.
  if (!(c->FormulaTrueFlags & genopt::FormulaTrueAll) || code->size() > 0xFFFF) return;
  const size_t old_size = code->size();
  // The code is rewritten in place and may grow, so the string is stretched to the largest size
  // first and cut to the returned length afterwards. Code of 200 bytes goes in as length 200 with
  // room for 65535.
  code->resize(0xFFFF);
  const uint16_t length =
      PrepareHideWhenFormula(ItemName(c), static_cast<uint16_t>(c->FormulaTrueFlags), 0,
                             code->data(), static_cast<uint16_t>(old_size), 0xFFFF);
  code->resize(length);
}

}  // namespace

// When this succeeds, the value handle in `result` is the caller's to free.
[[nodiscard]] plat::STATUS EvaluateFormulaUnchanged(plat::NOTEHANDLE note, const void* compiled, uint32_t length,
                                      plat::FormulaResult* result) {
  plat::FORMULAHANDLE computation = 0;
  plat::STATUS status = plat::FormulaComputeStart(compiled, length, &computation);
  if (status) return status;
  plat::NOTEHANDLE copy = 0;
  // With no note there is nothing to write to, so the formula's text is not examined.
  const bool may_write = note && FormulaMayWrite(compiled, length);
  if (may_write && plat::NoteDuplicate(note, &copy) != plat::NOERROR) copy = 0;
  // Without a copy, a formula that may write runs on no note at all.
  const plat::NOTEHANDLE target = may_write ? copy : note;
  status = plat::FormulaComputeEvaluate(computation, target, result);
  // The duplicate is closed without being saved, and whatever the formula assigned goes with it.
  if (copy) plat::NoteClose(copy);
  plat::FormulaComputeEnd(computation);
  return status;
}

formula_text EvaluateTextFormula(render_info* c, const char* text, uint16_t length) {
  formula_text out;
  if (!c->Session) return out;
  const uint32_t taken = text ? length : 0;
  // out.text holds the formula's source until there is a result, so a formula that fails to
  // compile or to evaluate is rendered as its own text. Only a compile failure also sets
  // compile_status.
  out.text.assign(text ? text : "", taken);
  std::string code;
  if (const plat::STATUS status = Compile(out.text.c_str(), taken, &code)) {
    out.compile_status = status;
    return out;
  }
  Prepare(c, &code);
  plat::FormulaResult result{};
  if (EvaluateFormulaUnchanged(RenderingNote(c), code.data(), uint32_t(code.size()), &result) !=
      plat::NOERROR)
    return out;
  const auto* value = static_cast<const uint8_t*>(plat::MemLock(result.value));
  // From here the source is no longer the fallback: a value that cannot be locked or is too short
  // gives an empty text.
  out.text = value && result.length >= kTypeWord ? ResultText(result, value) : "";
  plat::MemUnlock(result.value);
  plat::MemFree(result.value);
  return out;
}

// A formula that cannot be evaluated, or whose result is not numeric, gives 0, so the content
// stays visible.
int HideWhenFormulaHides(render_info* c, const void* compiled, uint16_t length) {
  if (!c || !compiled || length == 0) return 0;
  std::string code(static_cast<const char*>(compiled), length);
  Prepare(c, &code);
  plat::FormulaResult result{};
  if (EvaluateFormulaUnchanged(RenderingNote(c), code.data(), uint32_t(code.size()), &result) !=
      plat::NOERROR)
    return 0;
  int hidden = 0;
  const auto* value = static_cast<const uint8_t*>(plat::MemLock(result.value));
  // A number needs the type word and eight bytes, so anything shorter than 10 bytes is not read.
  if (value && result.length >= kTypeWord + sizeof(double)) {
    double number = 0;
    if (result.type == plat::TYPE_NUMBER) {
      // Copied out because a double two bytes into the value may not be aligned for direct access.
      std::memcpy(&number, value + kTypeWord, sizeof number);
      hidden = number != 0 || std::isnan(number);
    } else if (result.type == plat::TYPE_NUMBER_RANGE) {
      rangelist_info list{};
      // The first single entry alone decides: 1 followed by 0 hides, 0 followed by 1 does not, and
      // a list holding only ranges hides nothing.
      if (ReadRangeList(value + kTypeWord, result.length - kTypeWord, &list) &&
          list.single_count > 0) {
        number = NumberEntry(list, 0);
        hidden = number != 0 || std::isnan(number);
      }
    }
  }
  plat::MemUnlock(result.value);
  plat::MemFree(result.value);
  return hidden;
}

// Compiled code has no source text to fall back on, so a failure or an error result gives an empty
// text.
formula_text EvaluateCompiledFormula(render_info* c, const void* compiled, uint16_t length) {
  formula_text out;
  if (!c || !c->Session || !compiled || length == 0) return out;
  std::string code(static_cast<const char*>(compiled), length);
  Prepare(c, &code);
  plat::FormulaResult result{};
  if (EvaluateFormulaUnchanged(RenderingNote(c), code.data(), uint32_t(code.size()), &result) !=
      plat::NOERROR)
    return out;
  const auto* value = static_cast<const uint8_t*>(plat::MemLock(result.value));
  if (value && !result.is_error && result.length >= kTypeWord) out.text = ResultText(result, value);
  plat::MemUnlock(result.value);
  plat::MemFree(result.value);
  return out;
}
