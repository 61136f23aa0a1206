// The line wrapper of the flush: cuts the block's text into lines of at most
// MaxLineLength characters where markup and blanks allow, with soft line
// breaks ("=" before the line end) in quoted-printable output.
#pragma once
#include <cstdint>

#include "render/render_context.h"

struct wrap_settings {
  uint32_t line_length;  // L, not 0
  bool quoted_printable;
  bool mime;            // MimeOutput
  bool to_file;         // lines end in LF (OutputFile or PartFile), else CR LF
  bool part_file;       // CR LF pairs of the text become LF
  bool newline_crlf;    // NewlineCRLF
  bool newline_nl;      // NewlineNL
};

wrap_settings WrapSettingsOf(const render_info* context);

// Receives wrapped text; returns 0 or a status that ends the wrapping.
using wrap_sink = uint16_t (*)(void* target, const char* text, uint32_t length);

// Wraps `length` bytes of text into the area (`room` bytes, a NUL after the
// text), handing the area to the sink whenever the next line would not fit
// and at the end. Returns 0, the sink's status, or 263 when a single line
// cannot fit the area.
[[nodiscard]] uint16_t WrapLines(const wrap_settings& settings, const char* text, uint32_t length, char* area,
                   uint32_t room, wrap_sink sink, void* target);
