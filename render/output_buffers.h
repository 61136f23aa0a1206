// The renderer's three output buffers and their writers. Kind 1 and 2 are
// the side buffers inside the context (4,096 bytes each, SideCursor1 and
// SideCursor2); kind 3 is the main buffer at MainCursor. A kind other than
// 1, 2 or 3 makes a call do nothing.
//
// MainCursor may lag behind text copied there earlier; markup writers first
// catch it up (CatchUpMainCursor). It may also point into a side buffer or
// into a buffer of the renderer's own while markup is captured (BeginCapture).
//
// Every write is bounded by the end of the buffer it lands in. When text
// does not fit into the main buffer and blocks are flushed (BlockSize not
// 0), the buffer is flushed and the rest written after; text that still
// does not fit is cut at a character boundary and the context's WriteStatus
// becomes 263, which ends the record loop.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "render/render_context.h"

enum : uint16_t { kSideBuffer1 = 1, kSideBuffer2 = 2, kMainOutput = 3 };

// Sets the cursor to the start of the buffer; a length of 1 to the buffer's
// size (4,096 for kinds 1 and 2, 65,406 for kind 3, and never beyond the
// main buffer's capacity) zero-fills that many bytes, otherwise only the
// first byte is cleared.
void ResetOutputBuffer(render_info* context, uint16_t kind, uint16_t length);
// Formats at the cursor, over any text standing there, and advances the
// cursor by the length written; returns the new cursor.
char* AppendOutputFormat(render_info* context, uint16_t kind, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
char* AppendOutputFormatV(render_info* context, uint16_t kind, const char* format, va_list args);
// The formatted text, whole, for markup that is put together before it is
// written.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends the text to the text at the cursor; the cursor moves to the end
// of the result. A null text does nothing.
char* AppendOutputString(render_info* context, uint16_t kind, const char* text);
// Copies the text at the cursor, over any text standing there, and advances
// the cursor by its length. A null text does nothing.
char* WriteOutputString(render_info* context, uint16_t kind, const char* text);
// The same for `length` bytes of text (which may hold no NUL before that).
char* WriteOutputBytes(render_info* context, uint16_t kind, const char* text, uint32_t length);

// Twins that leave the cursor where it stood (each returns it): formatting,
// appending to the text at the cursor, and copying over it.
char* FormatOutputNoAdvance(render_info* context, uint16_t kind, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
char* FormatOutputNoAdvanceV(render_info* context, uint16_t kind, const char* format, va_list args);
char* AppendOutputStringNoAdvance(render_info* context, uint16_t kind, const char* text);
char* WriteOutputStringNoAdvance(render_info* context, uint16_t kind, const char* text);
// Copies at most max_length characters of text (fewer when it ends first),
// terminates them and advances past them; returns the new cursor.
char* WriteOutputText(render_info* context, uint16_t kind, const char* text, uint16_t max_length);
// Copies at most max_length characters at the cursor without terminating
// them or moving the cursor; returns it.
char* WriteOutputTextNoAdvance(render_info* context, uint16_t kind, const char* text, uint16_t max_length);

// Moves MainCursor past the text standing at it; returns it.
char* CatchUpMainCursor(render_info* context);
// Bytes of text in the main buffer before the caught-up cursor (0 when the
// cursor is elsewhere).
uint32_t MainTextLength(render_info* context);

// Capture into a buffer of the caller's own (`size` bytes): MainCursor is
// saved in *saved and pointed at the emptied buffer; EndCapture puts the
// saved cursor back.
void BeginCapture(render_info* context, char* buffer, uint32_t size, char** saved);
void EndCapture(render_info* context, char* saved);

// The flush steps every flush runs: TranslateOutputBuffer when Translation
// is set, EncodeOutputBuffer when OutputFormat asks for an encoding, then
// FlushOutputBuffer; `encode_last` marks the first two as the last block,
// `flush_last` the third. Returns the status of the last step run.
[[nodiscard]] uint16_t RunFlushSteps(render_info* context, int encode_last, int flush_last);
