// The main output block as the flush steps see it.
#include "render/output_block.h"

#include <cstring>

#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "RAZAviZiredod.h"
#include "session/session.h"

// Gives the translation, encoding and flush steps one view of the main block: text already kept
// for the caller, then pending text. A step reads the pending part, builds its result in the
// session's work block and puts it back over the pending part. Each length comes from
// MainTextLength, which first moves the cursor past text standing at it, and the kept length is
// clamped to that total.
pending_text PendingText(render_info* c) {
  const uint32_t total = MainTextLength(c);
  const uint32_t kept = c->KeptLength < total ? c->KeptLength : total;
  return {c->MainBuffer ? c->MainBuffer + kept : nullptr, total - kept};
}

char* WorkBlock(render_info* c) {
  if (!c || !c->Session || !c->Session->Globals) return nullptr;
  return c->Session->Globals->encode_work;
}

plat::NlsInfo* BlockCharset(const render_info* c) {
  if ((c->OptionFlagsA & genopt::Translation) && c->OutputCharset) return c->OutputCharset;
  return plat::NlsProcessInfo();
}

bool ReplacePendingText(render_info* c, const char* bytes, uint32_t length) {
  if (!c->MainBuffer || c->BufferCapacity == 0) return false;
  const uint32_t old_end = MainTextLength(c);
  const uint32_t kept = c->KeptLength < old_end ? c->KeptLength : old_end;
  // One byte stays reserved for the NUL; kept is below the capacity, so this cannot wrap.
  const uint32_t room = c->BufferCapacity - 1 - kept;
  uint32_t taken = length;
  bool whole = true;
  if (taken > room) {
    // Cut at a character boundary of the set the text is in.
    plat::NlsInfo* info = BlockCharset(c);
    taken = 0;
    while (taken < room) {
      const uint32_t n = BlockCharBytes(info, bytes + taken, length - taken);
      // With room 10 and taken 9, a two-byte character stops the cut at 9.
      if (taken + n > room) break;
      taken += n;
    }
    whole = false;
    if (!c->WriteStatus) c->WriteStatus = kStatusOutOfMemory;
  }
  char* at = c->MainBuffer + kept;
  std::memcpy(at, bytes, taken);
  const uint32_t end = kept + taken;
  // Old bytes past the new end would otherwise join a later copy that writes no NUL.
  if (old_end > end) std::memset(c->MainBuffer + end, 0, old_end - end);
  c->MainBuffer[end] = '\0';
  c->MainCursor = c->MainBuffer + end;
  c->BufferLength = static_cast<uint16_t>(end > 0xFFFF ? 0 : end);
  return whole;
}

void EmptyMainBlock(render_info* c) {
  if (!c->MainBuffer) return;
  // Measured before the cursor is reset; a cursor outside the main block gives 0, clearing one
  // byte.
  const uint32_t old_end = MainTextLength(c);
  std::memset(c->MainBuffer, 0, old_end + 1 <= c->BufferCapacity ? old_end + 1 : 1);
  c->MainCursor = c->MainBuffer;
  c->BufferLength = 0;
  c->KeptLength = 0;
}

// A refused piece leaves used unchanged, so an encoder can report how much input it finished.
bool bounded_out::Put(const char* bytes, uint32_t n) {
  if (used + n > room) return false;
  std::memcpy(base + used, bytes, n);
  used += n;
  return true;
}
