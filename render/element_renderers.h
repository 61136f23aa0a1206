// The element renderers (tables, layers, hotspots, fields, pictures, links,
// pass-through HTML, layout regions and keyword choices) as the record loop
// reaches them: they lie above the renderer and register their table with
// every chunk made (RegisterElementRendering). Without a table each call
// writes nothing and answers kStatusDependencyFailed.
#pragma once
#include <cstdint>

struct cdrecord_info;
struct render_info;

struct ElementRenderers {
  uint16_t (*table)(render_info* context, uint16_t nested_kind, uint16_t level);
  uint16_t (*layer)(render_info* context, uint16_t nested_kind, uint16_t level);
  uint16_t (*hotspot)(render_info* context, uint16_t enclosing, uint16_t level);
  uint16_t (*field)(render_info* context, uint16_t nested_kind);
  uint16_t (*graphic)(render_info* context, uint16_t nested_kind, uint16_t level);
  uint16_t (*doclink)(render_info* context, uint16_t enclosing, uint16_t level, int complete, int* same_note);
  uint16_t (*passthru)(render_info* context, uint16_t nested_kind);
  uint16_t (*layout)(render_info* context, uint16_t level);
  uint16_t (*choice_field)(render_info* context, cdrecord_info* record, uint16_t control_type,
                           uint16_t selection_kind);
};

// The table stays registered for the life of the process.
void RegisterElementRenderers(const ElementRenderers* renderers);
// The registered table, or one whose every entry answers
// kStatusDependencyFailed.
const ElementRenderers& RegisteredElementRenderers();
