// The base64 text of a picture handed over to a running rendering.
#include "render/picture_text_hand_over.h"

#include "copy/copy.h"
#include "render/output_buffers.h"
#include "render/render_context.h"

namespace {

// Moves the collected text to the end of the rendering's main output and
// runs the renderer's flush steps; the rendering keeps the first failure.
void HandOver(void* owner, char* text, uint32_t length) {
  auto* context = static_cast<render_info*>(owner);
  CatchUpMainCursor(context);
  WriteOutputBytes(context, kMainOutput, text, length);
  const uint16_t status = RunFlushSteps(context, 0, 0);
  if (status && !context->WriteStatus) context->WriteStatus = status;
}

}  // namespace

base64_hand_over RenderingHandOver(render_info* context) {
  base64_hand_over hand_over;
  if (!context || !context->BlockSize) return hand_over;
  hand_over.limit = context->BlockSize / 2;
  hand_over.take = HandOver;
  hand_over.owner = context;
  return hand_over;
}
