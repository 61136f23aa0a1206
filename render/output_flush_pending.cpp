// Translation, encoding and flushing of the main output buffer.
#include <cstring>

#include "render/output_buffers.h"
#include "render/output_flush.h"

uint16_t TranslateOutputBuffer(render_info* /*context*/, int /*last_block*/) {
  // not built yet: translation into the output character set (the text stays LMBCS)
  return 0;
}

uint16_t EncodeOutputBuffer(render_info* /*context*/, int /*last_block*/) {
  // not built yet: output encodings (the text stays as it is)
  return 0;
}

uint16_t FlushOutputBuffer(render_info* context, int /*last_block*/) {
  // not built yet: output destinations; the block is kept for the caller, as
  // a run without a destination keeps it
  if (!context || !context->MainBuffer) return 0;
  const uint32_t length = MainTextLength(context);
  context->BufferLength = static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length);
  return 0;
}

render_info* CloseAutomaticLink(render_info* context) {
  // not built yet: automatic links (none is ever opened, so nothing to finish)
  if (context) context->PendingLinkStart = nullptr;
  return context;
}

uint16_t FindTextPropertyName(plat::NOTEHANDLE note, uint32_t /*property_id*/,
                              char* destination) {
  // not built yet: text properties (a note's language runs get an empty name)
  if (destination) destination[0] = '\0';
  return note ? 0 : 546;
}
