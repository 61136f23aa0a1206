// What the base64 writers share: the alphabet, the encoders of whole
// groups and of the last bytes, and the line layout of a writer call.
#pragma once
#include <cstdint>

inline constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Room for the longest line a writer builds: 76 characters that are all "/"
// escaped for JSON (152), the escaped line end (4) and a NUL, with spare.
inline constexpr uint32_t kBase64LineArea = 160;

// The layout of one writer call: characters per full line, line end, and
// whether a blank starts every following line or lines are JSON-escaped.
struct Base64LineLayout {
  uint32_t width;      // 0: one unbroken line
  const char* line_end;
  bool blank_follows;  // code 2: a blank after the LF when more output follows
  bool json_escaped;   // code 3
};

// The layout of the in-memory and image writers for a line mode.
Base64LineLayout Base64LayoutOf(uint16_t line_mode, int line_breaks);
// Encodes whole groups of three bytes through the pair table; the new end.
char* EncodeBase64Groups(const uint8_t* in, uint32_t groups, char* out);
// The last one or two bytes with their padding; the new end.
char* EncodeBase64Tail(const uint8_t* in, uint32_t count, char* out);
