// The lists of the run that the head fills and the paragraph renderers read:
// interned declaration texts, registered list definitions, hidden and
// formula-hidden paragraph IDs.
#include <cstring>

#include "render/attribute_helpers.h"
#include "render/paragraph_records.h"
#include "render/paragraphs.h"
#include "session/session.h"

using namespace pararec;

namespace {

cdrecord_info* FindListDefinition(render_info* c, uint16_t id, uint16_t flag) {
  if (!c) return nullptr;
  const uint16_t wanted = TranslatePABID(c, id);
  for (cdrecord_info* node : c->DefinitionSet) {
    if (!node) return nullptr;
    if (Word(node, kPabId) == wanted) return (Word(node, kPabFlags) & flag) ? node : nullptr;
  }
  return nullptr;
}

bool InList(const int16_t* list, uint16_t count, uint16_t id, uint16_t* index) {
  for (uint16_t i = 0; i < count && i < kHiddenIdSlots; ++i) {
    if (static_cast<uint16_t>(list[i]) != id) continue;
    if (index) *index = i;
    return true;
  }
  return false;
}

}  // namespace

void AddToDefinitionSet(render_info* c, cdrecord_info* definition) {
  if (!c || !definition) return;
  for (cdrecord_info*& slot : c->DefinitionSet) {
    if (slot == definition) return;
    if (!slot) {
      slot = definition;
      return;
    }
  }
}

const char* InternText(render_info* c, const char* text) {
  if (!c || !text) return "";
  const uint16_t count = c->InternedTextCount < kInternedTextSlots ? c->InternedTextCount : kInternedTextSlots;
  for (uint16_t i = 0; i < count; ++i)
    if (c->InternedTexts[i] && std::strcmp(c->InternedTexts[i], text) == 0) return c->InternedTexts[i];
  if (count >= kInternedTextSlots - 1) return "";
  const size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(TARNO_ALLOC(c->Session, static_cast<uint32_t>(length + 1), 0));
  if (!copy) return "";
  std::memcpy(copy, text, length + 1);
  c->InternedTexts[count] = copy;
  c->InternedTextCount = static_cast<uint16_t>(count + 1);
  return copy;
}

cdrecord_info* FindNumberedListDefinition(render_info* c, uint16_t id) {
  return FindListDefinition(c, id, kNumbers);
}

cdrecord_info* FindBulletListDefinition(render_info* c, uint16_t id) {
  return FindListDefinition(c, id, kBullets);
}

int IsHiddenParagraphID(render_info* c, uint16_t id) {
  return c && InList(c->HiddenParagraphIds, c->HiddenParagraphCount, id, nullptr) ? 1 : 0;
}

int FindParagraphIDIndex(render_info* c, uint16_t id, uint16_t* index) {
  return c && InList(c->HideFormulaIds, c->HideFormulaCount, id, index) ? 1 : 0;
}

int HasHideFormulaFlag(render_info* c, uint16_t id) {
  return c && InList(c->FormulaFlagIds, c->FormulaFlagCount, id, nullptr) ? 1 : 0;
}

int IsConsolidatedParagraphTarget(render_info* c, uint16_t id) {
  if (!c || !c->RemapToIds) return 0;
  for (uint16_t i = 0; i < c->RemapCount; ++i)
    if (c->RemapToIds[i] == id) return 1;
  return 0;
}
