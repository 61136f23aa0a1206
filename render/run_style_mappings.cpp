/*
 * Keeps the markup of font style mappings in step with the font of the run being written. Each
 * call first closes what no longer fits, then opens what newly fits, with OpenStyleMappings as the
 * shared list from outermost to innermost. A mapping's style_name is written as the opening
 * markup, and its class_name goes on element stack 0 as the closing text, so list and stack have
 * to agree.
 */
#include "render/run_style_mappings.h"

#include <algorithm>
#include <cstring>

#include "KavelRTItem.h"
#include "render/element_stack.h"
#include "render/output_buffers.h"
#include "richtext/construct/construct.h"
#include "richtext/model/model.h"

namespace {

constexpr uint16_t kOpenMappingSlots = 10;

bool IsOpen(const render_info* c, const _StyleMapping_Info* m) {
  for (uint16_t i = 0; i < c->OpenStyleMappingCount; ++i)
    if (c->OpenStyleMappings[i] == m) return true;
  return false;
}

bool OpensForRuns(const _StyleMapping_Info* m) {
  return (m->flags & kStyleMappingFont) && !(m->flags & kStyleMappingByParagraph);
}

// A mapping whose closing markup a block or cell end has already closed is
// open no more, though it is still listed.
bool ClosedElsewhere(render_info* c, const _StyleMapping_Info* m) {
  // An empty class_name put no entry on the stack, so its absence there proves nothing and the
  // mapping counts as open.
  return m->class_name[0] && !IsElementOpen(c, 0, m->class_name, 0);
}

// With A, B and C open and a font that fits only A and C, C is passed over, then closing B cuts
// the list back to A. OpenFitting afterwards writes C again, since it is no longer listed. A stale
// entry is dropped without a second closing.
void CloseUnfit(render_info* c, uint32_t font_id) {
  for (uint16_t i = c->OpenStyleMappingCount; i-- > 0;) {
    const _StyleMapping_Info* m = c->OpenStyleMappings[i];
    const bool stale = m && ClosedElsewhere(c, m);
    if (m && !stale && StyleMappingMatchesFont(m, font_id)) continue;
    if (m && !stale && m->class_name[0]) CloseOpenElements(c, 0, m->class_name, 1, 1, nullptr, nullptr, 0, 0, 0);
    std::fill(c->OpenStyleMappings + i, c->OpenStyleMappings + kOpenMappingSlots, nullptr);
    c->OpenStyleMappingCount = i;
  }
}

void OpenFitting(render_info* c, uint32_t font_id) {
  KavelRTItem* item = c->RenderedItem;
  if (!item || !item->Backend) return;
  for (_StyleMapping_Info* m = item->Backend->StyleMappings; m; m = m->next) {
    if (c->OpenStyleMappingCount >= kOpenMappingSlots) return;
    // Mappings still listed are skipped, so a run in an unchanged font writes no markup twice.
    if (!OpensForRuns(m) || !StyleMappingMatchesFont(m, font_id) || IsOpen(c, m)) continue;
    CatchUpMainCursor(c);
    AppendOutputString(c, kMainOutput, m->style_name);
    if (m->class_name[0]) PushOpenElement(c, 0, m->class_name);
    c->OpenStyleMappings[c->OpenStyleMappingCount++] = m;
  }
}

}  // namespace

bool StyleMappingMatchesFont(const _StyleMapping_Info* m, uint32_t font_id) {
  FontSpec spec{};
  // The copy takes the smaller of the two sizes; spec bytes beyond it stay zero.
  std::memcpy(&spec, m->font, std::min(sizeof spec, sizeof m->font));
  FontSpecGiven given{};
  given.face = m->font_mask[0];
  given.point_size = m->font_mask[1];
  given.colour = m->font_mask[2];
  given.attributes = m->font_mask[3];
  given.attributes_add = m->font_mask[4];
  given.attributes_clear = m->font_mask[5];
  return FontMatchesSpec(font_id, &spec, &given) != 0;
}

void FitFontStyleMappings(render_info* c, uint32_t font_id) {
  static_assert(sizeof c->OpenStyleMappings / sizeof c->OpenStyleMappings[0] == kOpenMappingSlots);
  CatchUpMainCursor(c);
  CloseUnfit(c, font_id);
  OpenFitting(c, font_id);
}
