// The three output buffers: where a write lands, how much room it has, and
// the writers themselves.
#include "render/output_buffers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/charset.h"
#include "render/option_flags.h"
#include "render/render_parts.h"
#include "session/session.h"

namespace {

// The buffer a write lands in: [start, limit), the text ending before limit.
struct Landing {
  char* start = nullptr;
  char* limit = nullptr;
  char** cursor = nullptr;
  bool main = false;  // the main buffer itself (flushing can make room)
};

bool Inside(const char* p, const char* start, const char* limit) {
  return p && start && p >= start && p < limit;
}

Landing SideLanding(char* buffer, char** cursor) {
  if (!*cursor) *cursor = buffer;
  return {buffer, buffer + kSideBufferSize, cursor, false};
}

Landing MainLanding(render_info* c) {
  char* at = c->MainCursor;
  if (c->CaptureBuffer && Inside(at, c->CaptureBuffer, c->CaptureLimit))
    return {c->CaptureBuffer, c->CaptureLimit, &c->MainCursor, false};
  if (c->MainBuffer && Inside(at, c->MainBuffer, c->MainBuffer + c->BufferCapacity))
    return {c->MainBuffer, c->MainBuffer + c->BufferCapacity, &c->MainCursor, true};
  if (Inside(at, c->SideBuffer1, c->SideBuffer1 + kSideBufferSize))
    return {c->SideBuffer1, c->SideBuffer1 + kSideBufferSize, &c->MainCursor, false};
  if (Inside(at, c->SideBuffer2, c->SideBuffer2 + kSideBufferSize))
    return {c->SideBuffer2, c->SideBuffer2 + kSideBufferSize, &c->MainCursor, false};
  return {};  // no buffer attached, or a cursor outside every known buffer
}

Landing LandingOf(render_info* c, uint16_t kind) {
  switch (kind) {
    case kSideBuffer1: return SideLanding(c->SideBuffer1, &c->SideCursor1);
    case kSideBuffer2: return SideLanding(c->SideBuffer2, &c->SideCursor2);
    case kMainOutput: return MainLanding(c);
    default: return {};
  }
}

void NoteWriteFailure(render_info* c) {
  if (!c->WriteStatus) c->WriteStatus = kStatusOutOfMemory;
}

// The longest start of text, at most `room` bytes, that ends on a whole
// character of the platform's character set.
uint32_t WholeCharacters(const char* text, uint32_t length, uint32_t room) {
  return static_cast<uint32_t>(plat::WholeCharacterLength(plat::CS_LMBCS, std::string_view(text, length), room));
}

// Flushes the main buffer from inside a write; true when it made room.
bool FlushToMakeRoom(render_info* c, const Landing& where) {
  if (!where.main || c->BlockSize == 0 || c->CaptureBuffer || c->FlushRunning) return false;
  const uint32_t before = MainTextLength(c);
  c->FlushRunning = 1;
  (void)RunFlushSteps(c, 0, 0);  // a failed flush stays the run's write status
  c->FlushRunning = 0;
  // A pending automatic link whose start the flush moved out is left behind.
  if (c->PendingLinkStart && !Inside(c->PendingLinkStart, c->MainBuffer, CatchUpMainCursor(c)))
    c->PendingLinkStart = nullptr;
  return MainTextLength(c) < before;
}

// Writes `length` bytes at `at` (text after it is cut), flushing the main
// buffer for room when that helps; returns the new end. `where` is the
// landing of `kind` as the write starts; a flush moves the buffer's text and
// sets *flushed, after which the landing is looked up again.
char* WriteBounded(render_info* c, uint16_t kind, Landing where, char* at, const char* text, uint32_t length,
                   bool* flushed) {
  for (;;) {
    if (!where.start || !Inside(at, where.start, where.limit)) {
      NoteWriteFailure(c);
      return at;
    }
    const uint32_t room = static_cast<uint32_t>(where.limit - at - 1);
    const uint32_t take = WholeCharacters(text, length, room);
    std::memmove(at, text, take);
    at += take;
    *at = '\0';
    if (take == length) return at;
    text += take;
    length -= take;
    *where.cursor = at;
    *flushed = true;
    if (!FlushToMakeRoom(c, where)) {
      NoteWriteFailure(c);
      return at;
    }
    at = CatchUpMainCursor(c);
    where = LandingOf(c, kind);
  }
}

char* CursorOf(render_info* c, uint16_t kind) {
  Landing where = LandingOf(c, kind);
  return where.cursor ? *where.cursor : nullptr;
}

void SetCursor(render_info* c, uint16_t kind, char* at) {
  Landing where = LandingOf(c, kind);
  if (where.cursor) *where.cursor = at;
}

}  // namespace

void ResetOutputBuffer(render_info* c, uint16_t kind, uint16_t length) {
  if (!c) return;
  char* start = nullptr;
  uint32_t size = 0;
  switch (kind) {
    case kSideBuffer1: start = c->SideBuffer1, size = kSideBufferSize, c->SideCursor1 = start; break;
    case kSideBuffer2: start = c->SideBuffer2, size = kSideBufferSize, c->SideCursor2 = start; break;
    case kMainOutput:
      if (!c->MainBuffer) return;
      start = c->MainBuffer;
      size = c->BufferCapacity < kMainBufferSize ? c->BufferCapacity : kMainBufferSize;
      c->MainCursor = start;
      break;
    default: return;
  }
  if (length != 0 && length <= size)
    std::memset(start, 0, length);
  else
    start[0] = '\0';
}

char* WriteOutputBytes(render_info* c, uint16_t kind, const char* text, uint32_t length) {
  if (!c) return nullptr;
  const Landing where = LandingOf(c, kind);
  char* at = where.cursor ? *where.cursor : nullptr;
  if (!text || !at) return at;
  bool flushed = false;
  at = WriteBounded(c, kind, where, at, text, length, &flushed);
  // Without a flush the cursor still stands where the landing was found.
  if (flushed)
    SetCursor(c, kind, at);
  else
    *where.cursor = at;
  return at;
}

char* WriteOutputString(render_info* c, uint16_t kind, const char* text) {
  if (!text) return c ? CursorOf(c, kind) : nullptr;
  return WriteOutputBytes(c, kind, text, static_cast<uint32_t>(std::strlen(text)));
}

char* AppendOutputString(render_info* c, uint16_t kind, const char* text) {
  if (!c) return nullptr;
  const Landing where = LandingOf(c, kind);
  char* at = where.cursor ? *where.cursor : nullptr;
  if (!text || !at) return at;
  *where.cursor = at + std::strlen(at);
  return WriteOutputString(c, kind, text);
}

char* AppendOutputFormatV(render_info* c, uint16_t kind, const char* format, va_list args) {
  if (!c || !format) return c ? CursorOf(c, kind) : nullptr;
  char small[512];
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return CursorOf(c, kind);
  if (static_cast<size_t>(needed) < sizeof small)
    return WriteOutputBytes(c, kind, small, static_cast<uint32_t>(needed));
  std::string large(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(large.data(), large.size(), format, args);
  return WriteOutputBytes(c, kind, large.data(), static_cast<uint32_t>(needed));
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (needed > 0) {
    text.resize(static_cast<size_t>(needed) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(needed));
  }
  va_end(args);
  return text;
}

char* AppendOutputFormat(render_info* c, uint16_t kind, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* at = AppendOutputFormatV(c, kind, format, args);
  va_end(args);
  return at;
}

// Runs an advancing writer and puts the cursor back where it stood. No
// flush may run meanwhile: it would empty the buffer under the cursor kept,
// so text that does not fit is cut and the failure noted instead.
template <typename Write>
char* LeavingCursor(render_info* c, uint16_t kind, Write write) {
  if (!c) return nullptr;
  char* at = CursorOf(c, kind);
  const int32_t flush_running = c->FlushRunning;
  c->FlushRunning = 1;
  write();
  c->FlushRunning = flush_running;
  SetCursor(c, kind, at);
  return at;
}

char* FormatOutputNoAdvanceV(render_info* c, uint16_t kind, const char* format, va_list args) {
  return LeavingCursor(c, kind, [&] { AppendOutputFormatV(c, kind, format, args); });
}

char* FormatOutputNoAdvance(render_info* c, uint16_t kind, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* at = FormatOutputNoAdvanceV(c, kind, format, args);
  va_end(args);
  return at;
}

char* AppendOutputStringNoAdvance(render_info* c, uint16_t kind, const char* text) {
  return LeavingCursor(c, kind, [&] { AppendOutputString(c, kind, text); });
}

char* WriteOutputStringNoAdvance(render_info* c, uint16_t kind, const char* text) {
  return LeavingCursor(c, kind, [&] { WriteOutputString(c, kind, text); });
}

char* WriteOutputText(render_info* c, uint16_t kind, const char* text, uint16_t max_length) {
  if (!text) return c ? CursorOf(c, kind) : nullptr;
  return WriteOutputBytes(c, kind, text, static_cast<uint32_t>(strnlen(text, max_length)));
}

char* WriteOutputTextNoAdvance(render_info* c, uint16_t kind, const char* text, uint16_t max_length) {
  if (!c) return nullptr;
  char* at = CursorOf(c, kind);
  const Landing where = LandingOf(c, kind);
  if (!text || !at || !where.start || !Inside(at, where.start, where.limit)) return at;
  const uint32_t length = static_cast<uint32_t>(strnlen(text, max_length));
  const uint32_t room = static_cast<uint32_t>(where.limit - at - 1);  // the buffer keeps its last NUL
  const uint32_t taken = WholeCharacters(text, length, room);
  std::memmove(at, text, taken);
  if (taken < length) NoteWriteFailure(c);
  return at;
}

char* CatchUpMainCursor(render_info* c) {
  if (!c || !c->MainCursor) return nullptr;
  Landing where = MainLanding(c);
  if (!where.start) return c->MainCursor;
  const size_t room = static_cast<size_t>(where.limit - c->MainCursor);
  c->MainCursor += strnlen(c->MainCursor, room > 0 ? room - 1 : 0);
  return c->MainCursor;
}

uint32_t MainTextLength(render_info* c) {
  char* at = CatchUpMainCursor(c);
  if (!at || !MainLanding(c).main) return 0;
  return static_cast<uint32_t>(at - c->MainBuffer);
}

void BeginCapture(render_info* c, char* buffer, uint32_t size, char** saved) {
  if (!c || !buffer || size == 0) return;
  if (saved) *saved = c->MainCursor;
  buffer[0] = '\0';
  c->CaptureBuffer = buffer;
  c->CaptureLimit = buffer + size;
  c->MainCursor = buffer;
}

void EndCapture(render_info* c, char* saved) {
  if (!c) return;
  c->CaptureBuffer = nullptr;
  c->CaptureLimit = nullptr;
  c->MainCursor = saved;
}

namespace {

[[nodiscard]] uint16_t RunOneFlush(render_info* c, int encode_last, int flush_last) {
  if (c->OptionFlagsA & genopt::Translation) TranslateOutputBuffer(c, encode_last);
  if (c->OutputFormat & genopt::EncodingMask) EncodeOutputBuffer(c, encode_last);
  return FlushOutputBuffer(c, flush_last);
}

// The longest text that translation and encoding cannot grow past the work
// block: LMBCS becomes at most three bytes a byte in another set; an encoded
// byte takes at most six characters (a JSON \u escape).
uint32_t SafeSlice(const render_info* c) {
  uint32_t growth = (c->OptionFlagsA & genopt::Translation) ? 3 : 1;
  const uint32_t f = c->OutputFormat;
  if (f & genopt::QuotedPrintable) growth *= 3;
  else if (f & genopt::ICSOutput) growth *= 4;
  else if (f & genopt::JSONOutput) growth *= 6;
  else if (f & (genopt::CSVOutput | genopt::FormulaLanguageOutput | genopt::Base64Output)) growth *= 2;
  return (kMainBufferSize - 64) / growth;
}

}  // namespace

namespace {

[[nodiscard]] uint16_t FlushInSlices(render_info* c, int encode_last, int flush_last) {
  // A block that could outgrow the work block goes out in slices, each a
  // block of its own, cut between characters.
  const uint32_t slice = SafeSlice(c);
  while (c->MainBuffer && MainTextLength(c) > c->KeptLength + slice) {
    const uint32_t total = MainTextLength(c);
    const uint32_t cut = c->KeptLength + WholeCharacters(c->MainBuffer + c->KeptLength,
                                                         total - c->KeptLength, slice);
    if (cut <= c->KeptLength) break;
    const std::string rest(c->MainBuffer + cut, total - cut);
    c->MainBuffer[cut] = '\0';
    c->MainCursor = c->MainBuffer + cut;
    const uint16_t status = RunOneFlush(c, 0, 0);
    char* at = CatchUpMainCursor(c);
    const uint32_t room = static_cast<uint32_t>(c->MainBuffer + c->BufferCapacity - 1 - at);
    const uint32_t back = WholeCharacters(rest.data(), static_cast<uint32_t>(rest.size()), room);
    std::memcpy(at, rest.data(), back);
    at[back] = '\0';
    if (back < rest.size()) NoteWriteFailure(c);
    if (status) return status;
  }
  return RunOneFlush(c, encode_last, flush_last);
}

}  // namespace

uint16_t RunFlushSteps(render_info* c, int encode_last, int flush_last) {
  if (!c) return 0;
  // A failed flush is kept as the run's write status: the run ends with it
  // even where the flush was taken on the way.
  const uint16_t status = FlushInSlices(c, encode_last, flush_last);
  if (status && !c->WriteStatus) c->WriteStatus = status;
  return status;
}
