// Sizes of base64 text (RFC 4648 alphabet) for the writers' buffers and of
// the image data of graphics, and decoding.
#pragma once
#include <cstdint>
#include <cstdio>
#include "platform/types.h"

struct cdrecord_info;
class RAZAviZiredod;

// Line modes: 0 lines of 76 characters ending in CR LF, 1 lines of 76 ending
// in LF, 2 lines of 72 ending in LF (any other non-zero mode counts as 1). A
// line end follows every line, the last one included.
uint32_t GetBase64EncodedLength(const void* bytes, uint32_t count, uint16_t line_mode,
                                int line_breaks);
// As above with lines of 76 characters in every mode (non-zero: LF).
uint32_t GetBase64EncodedLength76(uint32_t count, uint16_t line_mode, int line_breaks);

// Base64 length of the image data of the graphic whose header is the node.
uint32_t GetImageRecordEncodedLength(cdrecord_info* image_header, uint16_t line_mode,
                                     int line_breaks);
// Decodes base64 text: characters outside the alphabet are skipped, bits
// left over at the end dropped. `bytes` must hold 3/4 of text_length.
uint32_t DecodeBase64(const char* text, unsigned char* bytes, uint32_t text_length);
// 0..63 for an alphabet character, -2 for "=", -1 for anything else.
int Base64CharValue(char c);
