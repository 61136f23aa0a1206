// UTF-8 as the lexer's buffer holds it and the printer reads it.
#include "html/parser/passes.h"

uint32_t DecodeUtf8Char(const uint8_t* bytes, const uint8_t* end, uint32_t* code_point) {
  const uint8_t first = bytes[0];
  uint32_t following;
  uint32_t value;
  if ((first & 0xE0) == 0xC0) following = 1, value = first & 0x1F;
  else if ((first & 0xF0) == 0xE0) following = 2, value = first & 0x0F;
  else if ((first & 0xF8) == 0xF0) following = 3, value = first & 0x07;
  else if ((first & 0xFC) == 0xF8) following = 4, value = first & 0x03;
  else if ((first & 0xFE) == 0xFC) following = 5, value = first & 0x01;
  else {
    *code_point = first;
    return 0;
  }
  // The sequence takes the continuation bytes that are there: a byte that
  // is none (the end of the text, or "<" after a stray lead byte) ends it
  // short, as U+FFFD, and stays a character of its own.
  const uint32_t there = uint32_t(end - bytes) - 1;
  for (uint32_t i = 1; i <= following; ++i) {
    if (i > there || (bytes[i] & 0xC0) != 0x80) {
      *code_point = 0xFFFD;
      return i - 1;
    }
    value = (value << 6) | (bytes[i] & 0x3F);
  }
  *code_point = value;
  return following;
}

uint8_t* EncodeUtf8Char(uint8_t* out, uint32_t c) {
  if (c <= 0x7F) {
    *out++ = uint8_t(c);
    return out;
  }
  int following;
  uint8_t marker;
  if (c <= 0x7FF) following = 1, marker = 0xC0;
  else if (c <= 0xFFFF) following = 2, marker = 0xE0;
  else if (c <= 0x1FFFFF) following = 3, marker = 0xF0;
  else following = 4, marker = 0xF8;
  *out++ = uint8_t(marker | (c >> (6 * following)));
  for (int shift = 6 * (following - 1); shift >= 0; shift -= 6) *out++ = uint8_t(0x80 | ((c >> shift) & 0x3F));
  return out;
}
