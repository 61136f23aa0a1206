// The streaming base64 encoder of the attachment writers: its state carries
// a partial line and the bits of an unfinished group from one block of bytes
// to the next, so content can be encoded in any number of blocks.
#pragma once
#include <cstdint>
#include <cstdio>

#include "session/base64_lines.h"
#include "platform/types.h"

class RAZAviZiredod;

#pragma pack(push, 1)
struct b64stream_info {
  RAZAviZiredod* session;    // owner of the named cache; null when the target is no cache
  char cache_name[16];       // "n/a" when the caller gives none
  int32_t column;            // characters on the current partial line
  int32_t bit_count;         // bits held in the accumulator
  int32_t final_bit_count;   // the bit count when the input ended
  uint32_t accumulator;      // bits not yet written, in its low bits
  uint32_t last_value;       // the last six-bit value taken
  uint8_t last_character;
  char line[kBase64LineArea];  // the partial line, and the work area of whole lines
  uint32_t count;            // characters written so far
  char* text;                // target text buffer, or null
  std::FILE* file;           // target file, or null
  uint16_t mode;             // line mode 0 to 3
  const char* line_end;      // "\r\n" or "\n"
  uint16_t line_end_length;
};
#pragma pack(pop)

// Clears the state and sets its target (exactly one of text, file and
// session with cache name) and the layout of the line mode: 0 lines of 76
// and CR LF, 1 (and above 3) 76 and LF, 2 a blank, 68 and LF on every line,
// 3 76 and CR LF escaped for a JSON string.
void StartBase64Stream(b64stream_info* state, RAZAviZiredod* session, const char* cache_name,
                       char* text, std::FILE* file, uint16_t line_mode);
// Encodes one block of any size, carrying the partial line; 0. It has the
// shape of the platform's extraction callback.
plat::STATUS EncodeBase64Stream(void* state, const void* bytes, uint32_t count);
// Encodes a whole number of lines' worth of bytes (57, or 51 in mode 2); 0.
plat::STATUS EncodeBase64Lines(const void* bytes, uint32_t count, b64stream_info* state);
// Encodes fewer bytes than one line with padding and the line end; 0.
plat::STATUS EncodeBase64Final(const void* bytes, uint32_t count, b64stream_info* state);
// Ends a streamed encoding: the held bits, the padding and the last line.
void FinishBase64Stream(b64stream_info* state);
