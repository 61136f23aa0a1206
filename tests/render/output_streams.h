// Output that the tests of the flush steps stream through a prepared
// renderer context block by block, and the independent readers (Python's
// standard modules and icalendar, base64 -d) that read it back.
#pragma once
#include <string>

#include "render/render_context.h"

namespace outputtest {

// Loads the context's output character sets as a level-0 run does.
void LoadOutputCharsets(render_info* context);

// Writes the text at the main cursor in pieces of about `piece` bytes (never
// splitting a character), running the flush steps whenever the buffered text
// passes three quarters of the block size (as the record loop does between
// records), then the run's last flush. Returns the status of the last flush.
[[nodiscard]] uint16_t StreamText(render_info* context, const std::string& text, size_t piece);

// Runs tests/render/output_reader.py: `mode` (qp, json, csv, ics, html-text)
// over the input text; true with the reader's output in *decoded, false
// (with the reader's complaint in *decoded) when it refused the input.
bool ReadBack(const std::string& mode, const std::string& input, std::string* decoded);
// base64 -d of the text.
bool Base64Decode(const std::string& text, std::string* bytes);

std::string ReadFile(const std::string& path);

// Text of `length` bytes from a seeded generator, in the given alphabet.
std::string SeededText(unsigned seed, size_t length, const std::string& alphabet);

}  // namespace outputtest
