// The table of element renderers the record loop calls through.
#include "render/element_renderers.h"

#include "format/statuses.h"
#include "session/session.h"

namespace {

uint16_t NoElement(render_info*, uint16_t, uint16_t) { return kStatusDependencyFailed; }
uint16_t NoElement(render_info*, uint16_t) { return kStatusDependencyFailed; }
uint16_t NoLink(render_info*, uint16_t, uint16_t, int, int*) { return kStatusDependencyFailed; }
uint16_t NoChoices(render_info*, cdrecord_info*, uint16_t, uint16_t) { return kStatusDependencyFailed; }

// NoElement is overloaded, and each typed pointer selects one version by its parameter list.
uint16_t (*const kNoElement3)(render_info*, uint16_t, uint16_t) = NoElement;
uint16_t (*const kNoElement2)(render_info*, uint16_t) = NoElement;

// Filled by position, so the order must follow ElementRenderers; swapping two entries of the same
// type would still compile.
const ElementRenderers kNoRenderers = {kNoElement3, kNoElement3, kNoElement3, kNoElement2, kNoElement3,
                                       NoLink,      kNoElement2, kNoElement2, NoChoices};

// Initialized at compile time, so it is ready before any dynamic initializer runs.
constinit HookSlot<ElementRenderers> g_renderers;

}  // namespace

void RegisterElementRenderers(const ElementRenderers* renderers) {
  g_renderers.Register(renderers);
}

const ElementRenderers& RegisteredElementRenderers() {
  // Looked up on each call, with the fallback table when nothing is registered, so callers need no
  // null test.
  const ElementRenderers* renderers = g_renderers.Get();
  return renderers ? *renderers : kNoRenderers;
}
