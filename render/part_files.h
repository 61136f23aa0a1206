// Temporary part files of a MIME body, and writing text to the files of a
// run.
#pragma once
#include <cstdint>
#include <cstdio>

#include "render/render_context.h"

// Opens a new part file "MP<part>_<n>_<time>.htm" in the temporary folder,
// created exclusively (a name that exists already is never opened; the next
// number is tried, up to 100): PartFile, PartFileName and PartFilePath are
// set and PartFileCount counts it. False when no file could be made.
bool OpenPartFile(render_info* context);

// Writes the bytes to the file, each CR LF pair as one LF (characters of
// the block's set are never taken apart); with `crlf_lines` every line then
// ends in CR LF, as a file written in text mode has it. 0, or 608 when the
// file does not take every byte (a full disk).
uint16_t WriteBlockToFile(render_info* context, std::FILE* file, const char* bytes,
                          uint32_t length, bool convert_pairs, bool crlf_lines);
