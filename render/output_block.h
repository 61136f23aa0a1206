// What the translator, the encoder and the flush share about the main output
// block: the text still to be worked on, the session's work block, and the
// character service that measures the block's characters.
#pragma once
#include <cstdint>

#include "platform/charset.h"
#include "render/render_context.h"

// The text after what earlier flushes kept for the caller (KeptLength), up
// to the caught-up main cursor.
struct pending_text {
  char* start;
  uint32_t length;
};
pending_text PendingText(render_info* context);

// The session's work block of kMainBufferSize bytes; null without a session.
char* WorkBlock(render_info* context);

// Puts `length` bytes in place of the pending text (the bytes may lie in the
// work block, never in the main block) and ends them with a NUL; the cursor
// goes to the end and BufferLength becomes the block's length (0 when it
// passes 65,535). What does not fit the main block is cut at a character
// boundary and WriteStatus becomes 263; false then.
bool ReplacePendingText(render_info* context, const char* bytes, uint32_t length);

// Empties the main block: cursor at its start, nothing kept.
void EmptyMainBlock(render_info* context);

// The character set the block is in now: the output set once Translation
// has run, else the platform's.
plat::NlsInfo* BlockCharset(const render_info* context);
// A byte from 0x20 to 0x7F: a character of its own in every block set.
inline bool IsPlainAscii(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x80;
}
// Bytes of the character at p (avail bytes readable, at least 1).
inline uint32_t BlockCharBytes(plat::NlsInfo* info, const char* p, uint32_t avail) {
  if (IsPlainAscii(*p)) return 1;
  const uint32_t n = info ? plat::NlsCharBytes(info, p, avail) : 1;
  return n == 0 ? 1 : (n > avail ? avail : n);
}

// Output built in a bounded area: Put refuses a piece that does not fit
// whole, so that nothing is ever written past `room` bytes (a NUL follows).
struct bounded_out {
  char* base;
  uint32_t used;
  uint32_t room;
  bool Put(const char* bytes, uint32_t n);
  bool Put(char byte) { return Put(&byte, 1); }
};
