// The printer's output stream: each code point encoded in the output
// encoding and sent to an open file or into a memory buffer of the caller.
// A memory buffer that fills up spills: its bytes and everything after go
// to a new part file in the temporary folder ("$MIME_PART", then
// "$MIME_PART_1" ...), and the buffer then holds that file's name.
#pragma once
#include <cstdint>
#include <cstdio>

// The caller zeroes a stream before use.
struct html_output {
  int32_t encoding;        // output encoding, numbered as the char-encoding option
  int32_t shift_state;     // ISO-2022 escape state 0 to 5
  std::FILE* file;         // file sink; the part file after a spill
  char* buffer;            // memory sink
  uint32_t capacity;
  uint32_t used;
  char part_name[256];     // name of the part file after a spill
  char part_path[264];     // its full path
  char* insert_text;       // written once at the start of the body's content
  // The buffer filled up and no part file could be made (every name taken,
  // or the folder not writable): what came after was dropped.
  int32_t spill_failed;
};

// How many part file names a spill tries before it gives up.
inline constexpr int32_t kPartFileNames = 2000;

// Prepares a stream over the caller's buffer: null (the stream left as it
// was) when the stream or the buffer is null or the capacity is 0. A failed
// spill of an earlier buffer is forgotten. The caller sets the encoding.
html_output* InitMemoryOutputStream(html_output* stream, char* buffer, uint32_t capacity);
// A stream over an open file in the given encoding (state 0).
html_output* InitFileOutputStream(html_output* stream, std::FILE* file, int32_t encoding);

// One code point in the stream's encoding; one byte.
void PutOutputChar(uint32_t code_point, html_output* stream);
void PutOutputByte(uint8_t byte, html_output* stream);

// The folder the part files go to: the "$TarnoTempDirectory" setting, else
// the process's temporary folder.
void PartFileFolder(char* out, uint32_t size);
