// Hide-when formulas: rewritten before they are evaluated for a rendering
// run (which has no document window), and tables whose paragraphs are all
// hidden.
#include <cstring>
#include <string>

#include "platform/formula.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "render/paragraph_defs.h"
#include "render/attribute_helpers.h"
#include "render/option_flags.h"
#include "render/text_services.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace genopt;

namespace {

struct state_function {
  const char* name;
  uint32_t flags;  // any of these bits makes it @Yes
};

// In the order they are tried at each "@".
constexpr state_function kStateFunctions[] = {
    {"@IsNewDoc", FormulaTrueNew},
    {"@IsDocBeingLoaded", FormulaTrueLoad},
    {"@IsDocBeingRecalculated", FormulaTrueCalc},
    {"@IsDocBeingMailed", FormulaTrueMail},
    {"@IsDocBeingSaved", FormulaTrueSave},
    {"@IsDocBeingEdited", FormulaTrueEdit},
};

// The length test comes first so that the comparison cannot read past the end of the text.
bool StartsWithNoCase(const std::string& text, size_t at, const char* word) {
  const size_t n = std::strlen(word);
  return at + n <= text.size() && CompareAsciiNoCaseUpTo(text.data() + at, word, n) == 0;
}

// The item's name as a formula text constant.
std::string Quoted(const char* name) {
  std::string quoted = "\"";
  for (const char* p = name; *p; ++p) {
    // Quotes and backslashes are escaped so that they do not end or alter the constant: the name
    // a"b becomes "a\"b".
    if (*p == '"' || *p == '\\') quoted += '\\';
    quoted += *p;
  }
  return quoted + "\"";
}

// The name goes in as a quoted constant, the value as the bare field name, which the formula then
// reads as a field. For a field Total, "@ThisValue > 0" becomes "Total > 0". The steps of 9 and 10
// are the lengths of the two function names.
bool BindThisItem(std::string& text, const char* field_name) {
  bool changed = false;
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (StartsWithNoCase(text, i, "@ThisName")) {
      out += Quoted(field_name);
      i += 9;
      changed = true;
    } else if (StartsWithNoCase(text, i, "@ThisValue")) {
      out += field_name;
      i += 10;
      changed = true;
    } else {
      out += text[i++];
    }
  }
  text.swap(out);
  return changed;
}

// A listed function whose bits are all clear becomes @No rather than staying in the text. With
// flags that meet FormulaTrueEdit but not FormulaTrueNew, "@IsDocBeingEdited | @IsNewDoc" becomes
// "@Yes | @No".
bool ReplaceStateFunctions(std::string& text, uint32_t flags) {
  bool changed = false;
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const state_function* hit = nullptr;
    if (text[i] == '@')
      for (const state_function& f : kStateFunctions)
        if (StartsWithNoCase(text, i, f.name)) {
          hit = &f;
          break;
        }
    if (!hit) {
      out += text[i++];
      continue;
    }
    out += (flags & hit->flags) ? "@Yes" : "@No";
    i += std::strlen(hit->name);
    changed = true;
  }
  text.swap(out);
  return changed;
}

bool FormulaText(const char* compiled, uint16_t length, std::string* text) {
  plat::DHANDLE handle = 0;
  uint32_t text_length = 0;
  if (plat::FormulaDecompile(compiled, length, &handle, &text_length) != plat::NOERROR)
    return false;
  const auto* bytes = static_cast<const char*>(plat::MemLock(handle));
  // The text is copied by its length before the handle is unlocked and freed, since the bytes
  // belong to that memory.
  if (bytes) text->assign(bytes, text_length);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return bytes != nullptr;
}

bool IsHiddenId(const render_info* c, uint16_t id) {
  // The count may exceed the slots of the array, so both bound the loop.
  for (uint16_t i = 0; i < c->HiddenParagraphCount && i < kHiddenIdSlots; ++i)
    if (static_cast<uint16_t>(c->HiddenParagraphIds[i]) == id) return true;
  return false;
}

// Points ParagraphDefIndex at the definition of the id in force at the record.
void SelectDefinition(render_info* c, const cdrecord_info* at, uint16_t id) {
  const uint16_t slot =
      LastDefinitionSlot(c, at->record_number, [&](const cdrecord_info* def) { return RecordWord(def, 4) == id; });
  // Slot 0 means that no definition was found; the current index is then kept.
  if (slot) c->ParagraphDefIndex = slot;
}

}  // namespace

uint16_t PrepareHideWhenFormula(const char* field_name, uint16_t flags, int /*text_switch*/,
                                char* formula, uint16_t length, uint32_t capacity) {
  if (!(flags & FormulaTrueAll) || !formula || length == 0) return length;
  std::string text;
  if (!FormulaText(formula, length, &text)) return length;
  bool changed = false;
  if ((flags & FormulaTrueThis) && field_name && *field_name)
    changed = BindThisItem(text, field_name);
  // The call must stand left of the "||": with changed first, a replaced @ThisName would
  // short-circuit it and leave the state functions in the formula.
  changed = ReplaceStateFunctions(text, flags) || changed;
  if (!changed) return length;
  plat::DHANDLE handle = 0;
  uint32_t compiled_length = 0;
  if (plat::FormulaCompile(text.data(), static_cast<uint32_t>(text.size()), &handle,
                           &compiled_length) != plat::NOERROR)
    return length;
  uint16_t result = length;
  const auto* compiled = static_cast<const char*>(plat::MemLock(handle));
  // The new formula can be longer than the old one, so it is copied only if it fits the caller's
  // buffer and the 16-bit length returned; otherwise the old formula and its length stand.
  if (compiled && compiled_length > 0 && compiled_length <= capacity && compiled_length <= 0xFFFF) {
    std::memcpy(formula, compiled, compiled_length);
    result = static_cast<uint16_t>(compiled_length);
  }
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return result;
}

namespace {

// Walks the table that begins at `begin` to its end: the first paragraph
// reference whose paragraph is not hidden, or null when every one is (or
// the table has none); `end` receives the table's end record (null at the
// list's end).
cdrecord_info* FirstShownReference(render_info* c, cdrecord_info* begin, cdrecord_info** end) {
  int depth = 0;
  cdrecord_info* r = begin;
  for (; r; r = r->next) {
    if (IsTableBeginSignature(r->record_type)) {
      ++depth;
    } else if (IsTableEndSignature(r->record_type)) {
      // Nested tables are walked as part of the outer one. For begin, begin, end, end the depth
      // runs 1, 2, 1, 0, and the walk stops at the outer end record.
      if (--depth <= 0) break;
    } else if (r->record_type == kSigPabReference && !IsHiddenId(c, TranslatePABID(c, RecordWord(r, 2)))) {
      // This return leaves *end unset, so callers set it to null beforehand and use it only when
      // the result is null.
      return r;
    }
  }
  *end = r;
  return nullptr;
}

}  // namespace

int SkipHiddenTable(render_info* c, cdrecord_info** record) {
  if (!c || !record || !*record || !(c->OptionFlagsB & RespectHiddenFormulas)) return 0;
  cdrecord_info* end = nullptr;
  if (const cdrecord_info* shown = FirstShownReference(c, *record, &end)) {
    // The table will be rendered, so the definition of its first shown paragraph is made current;
    // *record stays at the table's beginning.
    SelectDefinition(c, shown, TranslatePABID(c, RecordWord(shown, 2)));
    return 0;
  }
  *record = end ? end->next : nullptr;
  return 1;
}

// Makes the same test as SkipHiddenTable but neither moves the caller's record nor selects a
// definition. A table without paragraph references counts as hidden.
int IsHiddenTable(render_info* c, cdrecord_info* begin) {
  if (!c || !begin || !(c->OptionFlagsB & RespectHiddenFormulas)) return 0;
  cdrecord_info* end = nullptr;
  return FirstShownReference(c, begin, &end) ? 0 : 1;
}
