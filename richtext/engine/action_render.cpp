// The engine's part of a rendering run (GenerateXML and the design rendered
// to HTML in place): it marks the ranges and hands them to the renderer's
// hook.
#include "richtext/engine/action_render.h"

#include <limits>

#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_insert.h"
#include "richtext/engine/render_hook.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

constexpr uint16_t kDesignMarkBit = 0x0001;

// Constant initialization means the slot is ready before any dynamic initializer runs, so a
// renderer may register during static startup.
constinit HookSlot<RendererHook> g_renderer;

const RendererHook* Renderer() { return g_renderer.Get(); }

void NoteLastRecord(rtaction_info* c) {
  if (const RendererHook* hook = Renderer()) hook->note_last_record(c);
}

}  // namespace

void RegisterRendererHook(const RendererHook* hook) { g_renderer.Register(hook); }

void PrepareRenderRun(rtaction_info* c, bool sub_definition) {
  if (const RendererHook* hook = Renderer()) hook->prepare_run(c, sub_definition);
}

void GiveRendererRecordTables(rtaction_info* c) {
  if (const RendererHook* hook = Renderer()) hook->take_record_tables(c);
}

// Without a renderer this reports a failure, whereas the preparation calls above silently do
// nothing.
plat::STATUS FinishRenderRun(rtaction_info* c) {
  const RendererHook* hook = Renderer();
  return hook ? hook->finish_run(c) : plat::STATUS(kStatusDependencyFailed);
}

// The first call fixes the start of the range; later calls only let the renderer note the latest
// record. A null render_start means no range is open.
plat::STATUS MarkRenderRange(rtaction_info* c) {
  if (!c->render_start) c->render_start = c->node;
  NoteLastRecord(c);
  return 0;
}

[[nodiscard]] plat::STATUS MarkDesignForRendering(const uint8_t* record, uint16_t signature, uint32_t length,
                                    rtaction_info* c, ReemitRecord* out) {
  if (!c->render_start) c->render_start = c->node;
  NoteLastRecord(c);
  if (c->number1 == 1) {
    out->length = 0;
    return 0;
  }
  // The flag is written into the node's own bytes, so the record must be those bytes and long
  // enough to hold the whole flags word.
  if (signature == kSigPabDefinition && length >= kPabFlags2 + 2 && c->node &&
      c->node->data == record) {
    WriteWord(c->node->data + kPabFlags2, ReadWord(record + kPabFlags2) | kDesignMarkBit);
    MarkItemModified(c);
  }
  return 0;
}

plat::STATUS RenderMarkedRange(rtaction_info* c) {
  const RendererHook* hook = Renderer();
  if (!hook) return kStatusDependencyFailed;
  if (!c->render_start) return 0;
  bool rendered = false;
  const plat::STATUS status = hook->render_range(c, false, &rendered);
  // The range closes only when the hook reports it rendered; otherwise render_start survives and
  // later marks extend the same range.
  if (rendered) c->render_start = nullptr;
  return status;
}

plat::STATUS RenderDesignRange(rtaction_info* c) {
  const RendererHook* hook = Renderer();
  if (!hook) return kStatusDependencyFailed;
  if (!c->render_start) return 0;
  bool rendered = false;
  const plat::STATUS status = hook->render_range(c, true, &rendered);
  // The test is on rendered, not on status: a run that rendered but returned an error still closes
  // the range, sets done and marks the item modified, and the error is passed on.
  if (!rendered) return status;
  c->render_start = nullptr;
  c->copy_from = std::numeric_limits<uint32_t>::max();
  c->done = 1;
  MarkItemModified(c);
  return status;
}
