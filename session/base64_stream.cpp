// The streaming base64 encoder of the attachment writers.
#include "session/base64_stream.h"

#include <cstring>

#include "RAZAviZiredod.h"
#include "session/session.h"

namespace {

// Encodes bytes as base64 lines for a file, a text buffer or a named session cache. After
// StartBase64Stream there are two ways: EncodeBase64Stream for blocks of any size, ended by
// FinishBase64Stream, or EncodeBase64Lines for full lines, followed by EncodeBase64Final for the
// rest. The first carries its partial line and bits in the state, the second builds lines locally.
// Both end in WriteLine, which adds the line end and advances the count.
uint32_t WidthOf(const b64stream_info* s) { return s->mode == 2 ? 68 : 76; }
uint32_t LineBytesOf(const b64stream_info* s) { return s->mode == 2 ? 51 : 57; }

// Adds the line end to the line of `length` characters, escapes it in mode
// 3 and writes it to the target.
void WriteLine(b64stream_info* s, char* line, uint32_t length) {
  std::memcpy(line + length, s->line_end, s->line_end_length);
  length += s->line_end_length;
  line[length] = '\0';
  if (s->mode == 3) {
    // Escaping works in place and can lengthen the line, so the length is measured again; the
    // count then includes the escapes.
    EscapeJSONStringShort(line);
    length = static_cast<uint32_t>(std::strlen(line));
  }
  if (s->file) {
    std::fwrite(line, 1, length, s->file);
  } else if (s->text) {
    // The NUL goes along, so the text is terminated after every line; the next line overwrites it.
    std::memcpy(s->text + s->count, line, length + 1);
  } else if (s->session) {
    s->session->CopyToCachedStuff(length, s->cache_name, line, 0);
  }
  s->count += length;
}

// Starts a line: the blank of mode 2 leads every line.
void StartLine(b64stream_info* s) { s->column = s->mode == 2 ? 1 : 0, s->line[0] = ' '; }

// Puts one character on the partial line; a full line is written.
void PutCharacter(b64stream_info* s, char character) {
  s->line[s->column++] = character;
  s->last_character = static_cast<uint8_t>(character);
  const uint32_t lead = s->mode == 2 ? 1 : 0;
  // The leading blank is not part of the width: in mode 2 a line is full at column 69, one blank
  // and 68 characters.
  if (static_cast<uint32_t>(s->column) - lead == WidthOf(s)) {
    WriteLine(s, s->line, static_cast<uint32_t>(s->column));
    StartLine(s);
  }
}

bool LineEmpty(const b64stream_info* s) { return s->column <= (s->mode == 2 ? 1 : 0); }

}  // namespace

void StartBase64Stream(b64stream_info* s, RAZAviZiredod* session, const char* cache_name,
                       char* text, std::FILE* file, uint16_t line_mode) {
  std::memset(s, 0, sizeof *s);
  // A file wins over a text buffer, and either wins over the session, so only one target stays
  // set.
  s->session = file || text ? nullptr : session;
  std::snprintf(s->cache_name, sizeof s->cache_name, "%s",
                cache_name && *cache_name ? cache_name : "n/a");
  s->text = file ? nullptr : text;
  s->file = file;
  s->mode = line_mode > 3 ? 1 : line_mode;
  s->line_end = s->mode == 0 || s->mode == 3 ? "\r\n" : "\n";
  s->line_end_length = static_cast<uint16_t>(std::strlen(s->line_end));
  if (s->text) s->text[0] = '\0';
  StartLine(s);
}

plat::STATUS EncodeBase64Stream(void* state, const void* bytes, uint32_t count) {
  auto* s = static_cast<b64stream_info*>(state);
  const auto* in = static_cast<const uint8_t*>(bytes);
  for (uint32_t i = 0; i < count; ++i) {
    // At most 4 bits are held before a byte arrives, so 12 are enough and the mask only drops
    // spent ones. The byte 0x4D gives 19, the letter T, and leaves 2 bits.
    s->accumulator = ((s->accumulator << 8) | in[i]) & 0xFFFF;
    s->bit_count += 8;
    while (s->bit_count >= 6) {
      s->bit_count -= 6;
      s->last_value = (s->accumulator >> s->bit_count) & 63;
      PutCharacter(s, kBase64Alphabet[s->last_value]);
    }
  }
  return 0;
}

plat::STATUS EncodeBase64Lines(const void* bytes, uint32_t count, b64stream_info* s) {
  const auto* in = static_cast<const uint8_t*>(bytes);
  const uint32_t line_bytes = LineBytesOf(s);
  char line[kBase64LineArea];
  // Bytes after the last full line are not encoded here; they are left for EncodeBase64Final.
  for (uint32_t done = 0; done + line_bytes <= count; done += line_bytes) {
    char* start = line;
    if (s->mode == 2) *start++ = ' ';
    char* end = EncodeBase64Groups(in + done, line_bytes / 3, start);
    WriteLine(s, line, static_cast<uint32_t>(end - line));
  }
  return 0;
}

plat::STATUS EncodeBase64Final(const void* bytes, uint32_t count, b64stream_info* s) {
  if (count == 0) return 0;
  const auto* in = static_cast<const uint8_t*>(bytes);
  char line[kBase64LineArea];
  char* start = line;
  if (s->mode == 2) *start++ = ' ';
  char* end = EncodeBase64Groups(in, count / 3, start);
  end = EncodeBase64Tail(in + count / 3 * 3, count % 3, end);
  WriteLine(s, line, static_cast<uint32_t>(end - line));
  return 0;
}

void FinishBase64Stream(b64stream_info* s) {
  s->final_bit_count = s->bit_count;
  // Two held bits mean one byte of an unfinished group, four mean two bytes. They are filled up
  // with zero bits to a last character, followed by two or one padding signs.
  if (s->bit_count == 2 || s->bit_count == 4) {
    const int held = s->bit_count;
    s->accumulator <<= 8;
    s->bit_count += 2;
    PutCharacter(s, kBase64Alphabet[(s->accumulator >> s->bit_count) & 63]);
    PutCharacter(s, '=');
    if (held == 2) PutCharacter(s, '=');
    s->bit_count = 0;
  }
  // PutCharacter has already written a line that came out full, so no empty line follows it.
  if (!LineEmpty(s)) {
    WriteLine(s, s->line, static_cast<uint32_t>(s->column));
    StartLine(s);
  }
}
