// Translation of the main output block from LMBCS into the output character
// set, before it is encoded and sent.
#include <cstring>

#include "render/output_block.h"
#include "render/output_flush.h"
#include "platform/status.h"
#include "session/session.h"

uint16_t TranslateOutputBuffer(render_info* c, int /*last_block*/) {
  if (!c || !c->MainBuffer || !c->OutputCharset) return 0;
  char* work = WorkBlock(c);
  if (!work) return 0;
  const pending_text text = PendingText(c);
  if (text.length == 0) return 0;
  uint32_t length = kMainBufferSize;
  // A result cut by the work block keeps what fitted (ReplacePendingText
  // reports the cut); other failures copy the text as it is.
  const plat::STATUS status = plat::NlsTranslate(text.start, text.length, work, &length,
                                                 plat::XLATE_SOURCE_IS_LMBCS, c->OutputCharset);
  if (status == plat::ERR_TRUNCATED && !c->WriteStatus) c->WriteStatus = kStatusOutOfMemory;
  if (length > 1 && work[length - 1] == '\0') --length;
  ReplacePendingText(c, work, length);
  return 0;
}
