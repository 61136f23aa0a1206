// The base64 writers of blocks held in memory: into a text buffer or a file,
// into a named cache of the session, and RFC 2047 encoded words.
#include "session/base64_writers.h"

#include "session/base64_lines.h"

#include <cstring>
#include <memory>

#include "RAZAviZiredod.h"
#include "session/session.h"

namespace {

// Encodes blocks in memory as base64. EncodeBase64 takes its layout from Base64LayoutOf, encodes
// whole groups through a table of character pairs, pads the last bytes and hands the pieces to a
// line_sink for a file or a buffer. EncodeBase64ToCache instead works bit by bit and collects its
// lines in a staging buffer that it passes to the session in large blocks. EncodeMIMEHeaderWord
// wraps the unbroken output of EncodeBase64 in an encoded word.
constexpr uint32_t kLineBufferSize = 160;
constexpr uint32_t kCacheLineSize = 132;
constexpr uint32_t kStagingFlushAt = 32671;
// Staging is emptied only above the mark, so it can hold exactly 32671 characters when another
// line of at most 78 arrives; the extra 132 leave room for it.
constexpr uint32_t kStagingSize = kStagingFlushAt + kCacheLineSize;

// Where the lines go: the file, or the buffer at the count.
struct line_sink {
  char* buffer;
  std::FILE* file;
  uint32_t count;
  void Write(const char* line, uint32_t length) {
    // The count stays at zero for a file, as it is only the write position in the buffer.
    if (file) {
      std::fwrite(line, 1, length, file);
      return;
    }
    std::memcpy(buffer + count, line, length);
    count += length;
  }
};

// Finishes a line in `line` (its characters end at `end`) and writes it.
void EmitLine(const Base64LineLayout& layout, char* line, char* end, bool more, line_sink& sink) {
  const size_t end_length = std::strlen(layout.line_end);
  std::memcpy(end, layout.line_end, end_length);
  end += end_length;
  // The blank that starts the next line is written at the end of this one, so the last line must
  // not get it.
  if (layout.blank_follows && more) *end++ = ' ';
  *end = '\0';
  // Comes last because it escapes the line end too and needs the NUL. At worst 76 doubled
  // characters, 4 for the line end and the NUL make 157 of the 160 bytes.
  if (layout.json_escaped) {
    EscapeJSONStringShort(line);
    end = line + std::strlen(line);
  }
  sink.Write(line, static_cast<uint32_t>(end - line));
}

// Every pair of base64 characters, by the twelve bits they stand for, as
// the two bytes that are copied into the text.
struct base64_pair_table {
  char pairs[4096][2];
};

constexpr base64_pair_table MakePairTable() {
  base64_pair_table table{};
  for (uint32_t i = 0; i < 64; ++i)
    for (uint32_t j = 0; j < 64; ++j) {
      table.pairs[i * 64 + j][0] = kBase64Alphabet[i];
      table.pairs[i * 64 + j][1] = kBase64Alphabet[j];
    }
  return table;
}

constexpr base64_pair_table kPairTable = MakePairTable();
static_assert(kPairTable.pairs[0][0] == 'A' && kPairTable.pairs[4095][1] == '/');

}  // namespace

char* EncodeBase64Groups(const uint8_t* in, uint32_t groups, char* out) {
  for (uint32_t g = 0; g < groups; ++g, in += 3) {
    // The bytes of "Man" give 0x4D616E. The upper twelve bits are 1238, or 19 * 64 + 22, the pair
    // "TW"; the lower twelve are 366, or 5 * 64 + 46, the pair "Fu".
    const uint32_t n = (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
    std::memcpy(out, kPairTable.pairs[n >> 12], 2);
    std::memcpy(out + 2, kPairTable.pairs[n & 0xFFF], 2);
    out += 4;
  }
  return out;
}

char* EncodeBase64Tail(const uint8_t* in, uint32_t count, char* out) {
  if (count == 0) return out;
  // Takes at most two bytes; a missing second one counts as zero. The single byte "M" becomes
  // "TQ==".
  const uint32_t n = (uint32_t(in[0]) << 16) | (count > 1 ? uint32_t(in[1]) << 8 : 0);
  *out++ = kBase64Alphabet[(n >> 18) & 63];
  *out++ = kBase64Alphabet[(n >> 12) & 63];
  *out++ = count > 1 ? kBase64Alphabet[(n >> 6) & 63] : '=';
  *out++ = '=';
  return out;
}

Base64LineLayout Base64LayoutOf(uint16_t line_mode, int line_breaks) {
  // Width 0 tells EncodeBase64 to write one unbroken line; mode 3 is still escaped.
  if (!line_breaks) return {0, "", false, line_mode == 3};
  switch (line_mode) {
    case 0: return {76, "\r\n", false, false};
    case 2: return {72, "\n", true, false};
    case 3: return {76, "\r\n", false, true};
    default: return {76, "\n", false, false};
  }
}

uint32_t EncodeBase64(RAZAviZiredod* /*session*/, char* destination, const void* bytes,
                      uint32_t count, std::FILE* file, uint16_t line_mode, int line_breaks) {
  // Leaves the destination untouched, without even a NUL.
  if ((!destination && !file) || !bytes || count == 0) return 0;
  const Base64LineLayout layout = Base64LayoutOf(line_mode, line_breaks);
  line_sink sink{destination, file, 0};
  const auto* in = static_cast<const uint8_t*>(bytes);
  uint32_t left = count;
  if (layout.width == 0) {
    // One unbroken line, written in pieces of whole groups and the last
    // bytes, each piece escaped in code 3.
    char line[kLineBufferSize];
    auto write_piece = [&](char* end) {
      *end = '\0';
      if (layout.json_escaped) EscapeJSONStringShort(line), end = line + std::strlen(line);
      if (end != line) sink.Write(line, static_cast<uint32_t>(end - line));
    };
    // 19 groups are 76 characters, which fit the line buffer even when each is doubled by
    // escaping. Pieces hold whole groups, so padding can appear only at the very end.
    constexpr uint32_t kGroupsPerPiece = 19;
    while (left >= 3) {
      const uint32_t groups = left / 3 < kGroupsPerPiece ? left / 3 : kGroupsPerPiece;
      write_piece(EncodeBase64Groups(in, groups, line));
      in += groups * 3;
      left -= groups * 3;
    }
    write_piece(EncodeBase64Tail(in, left, line));
  } else {
    // Four characters carry three bytes: a width of 76 takes 57 bytes, 72 takes 54.
    const uint32_t line_bytes = layout.width / 4 * 3;
    char line[kLineBufferSize];
    while (left >= line_bytes) {
      char* end = EncodeBase64Groups(in, line_bytes / 3, line);
      in += line_bytes;
      left -= line_bytes;
      // The remaining count is lowered first, so it tells whether another line follows.
      EmitLine(layout, line, end, left > 0, sink);
    }
    if (left > 0) {
      char* end = EncodeBase64Groups(in, left / 3, line);
      end = EncodeBase64Tail(in + left / 3 * 3, left % 3, end);
      EmitLine(layout, line, end, false, sink);
    }
  }
  if (file) return 0;
  // The destination needs room for one character more than the returned count.
  destination[sink.count] = '\0';
  return sink.count;
}

uint32_t EncodeBase64ToCache(RAZAviZiredod* session, const void* bytes, uint32_t count,
                             const char* cache_name, uint16_t line_mode, int line_breaks) {
  if (!session || !bytes || count == 0) return 0;
  // Filled up to the flush mark plus one line with its line end.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kStagingSize);
  char* staging = buffer.get();
  uint32_t staged = 0;
  uint32_t total = 0;
  char line[kCacheLineSize];
  uint32_t in_line = 0;
  // Lines have 76 characters here in every mode; the mode only chooses the line end.
  const char* line_end = line_mode == 0 ? "\r\n" : "\n";
  auto spill = [&] {
    if (staged > kStagingFlushAt) {
      total += session->CopyToCachedStuff(staged, cache_name, staging, 0);
      staged = 0;
    }
  };
  auto end_line = [&] {
    std::memcpy(staging + staged, line, in_line);
    staged += in_line;
    in_line = 0;
    if (line_breaks)
      for (const char* e = line_end; *e; ++e) staging[staged++] = *e;
  };
  auto put = [&](char ch) {
    line[in_line++] = ch;
    if (in_line == 76) {
      end_line();
      spill();
    }
  };
  const auto* in = static_cast<const uint8_t*>(bytes);
  uint32_t accumulator = 0;
  int bits = 0;
  for (uint32_t i = 0; i < count; ++i) {
    spill();
    // Old bits simply shift out at the top; no more than the low 12 are ever read.
    accumulator = (accumulator << 8) | in[i];
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      put(kBase64Alphabet[(accumulator >> bits) & 63]);
    }
  }
  if (bits == 2 || bits == 4) {
    const int left_over = bits;
    accumulator <<= 8;
    bits += 8 - 6;
    put(kBase64Alphabet[(accumulator >> bits) & 63]);
    put('=');
    if (left_over == 2) put('=');
  }
  // A line filled exactly by the last character or padding has already been ended by put, so only
  // a shorter one is left to close.
  if (in_line > 0) end_line();
  if (staged > 0) total += session->CopyToCachedStuff(staged, cache_name, staging, 0);
  // The sum of what the session returned for each block, not of the characters staged.
  return total;
}

char* EncodeMIMEHeaderWord(RAZAviZiredod* session, const char* text, char* output,
                           uint16_t line_mode, int encode, int json) {
  if (!output) return nullptr;
  output[0] = '\0';
  if (!text) return output;
  if (line_mode != 99 && encode) {
    std::strcpy(output, "=?UTF-8?B?");
    // The prefix is 10 characters long. Empty text writes nothing here and returns 0, so the
    // closing "?=" lands right behind the prefix. Without line breaks the text stays one word
    // whatever its length: 30 bytes need 10 + 40 + 2 characters and a NUL, before any JSON
    // escaping.
    const uint32_t written = EncodeBase64(session, output + 10, text,
                                          static_cast<uint32_t>(std::strlen(text)), nullptr, 0, 0);
    std::strcpy(output + 10 + written, "?=");
  } else {
    std::strcpy(output, text);
  }
  if (json) EscapeJSONStringShort(output);
  return output;
}
