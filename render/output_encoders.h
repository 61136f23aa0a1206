// The text encoders of the output block, one per output format. Each reads
// the block's text and writes its encoded form into a bounded area; each
// returns the number of text bytes it took, which is less than the text
// only when the area is full (the rest is then dropped and reported).
#pragma once
#include <cstdint>

#include "render/output_block.h"
#include "render/render_context.h"

struct encode_input {
  const char* text;
  uint32_t length;
  plat::NlsInfo* charset;  // measures the characters
};

uint32_t EncodeQuotedPrintableText(render_info* context, const encode_input& in, bounded_out& out);
uint32_t EncodeFormulaText(render_info* context, const encode_input& in, bounded_out& out);
uint32_t EncodeCSVText(render_info* context, const encode_input& in, bounded_out& out);
uint32_t EncodeJSONText(render_info* context, const encode_input& in, bounded_out& out);
uint32_t EncodeICSText(render_info* context, const encode_input& in, bounded_out& out);

// Base64 of the block with the carried-over bytes of earlier blocks: into the
// part file or output file in lines (MIME output with a file), else into
// `out` unbroken. Padding is written on the last block only.
uint32_t EncodeBase64Text(render_info* context, const encode_input& in, bounded_out& out,
                          int last_block);
// The file base64 output goes straight into, or null.
std::FILE* Base64OutputFile(const render_info* context);
