// The base64 of a picture's image data, read from the image segments after
// its image header.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/types.h"

class RAZAviZiredod;
struct cdrecord_info;

// Where a text collected in memory goes while it grows: once it passes
// `limit` characters it is handed to `take` with `owner`, and collection
// starts again. No hand-over without `take`.
struct base64_hand_over {
  uint32_t limit = 0;
  void (*take)(void* owner, char* text, uint32_t length) = nullptr;
  void* owner = nullptr;
};

// Writes the base64 of the image data held in the segments after the image
// header (an image extension record between them is passed over) to the
// file or into the destination, which must hold the whole text and a NUL.
// With a hand-over (a running rendering's: see RenderingHandOver), the text
// collected in the destination goes to it whenever it passes its limit, and
// collection starts again. Returns the characters left in the destination,
// or the characters written to the file; 0 when the node is not an image
// header followed by an image segment.
uint32_t EncodeImageBase64(RAZAviZiredod* session, char* destination, cdrecord_info* image_header,
                           std::FILE* file, uint16_t line_mode, int line_breaks,
                           const base64_hand_over* hand_over);
// The most characters EncodeImageBase64 writes for the picture in that line
// mode (line ends, blanks and escapes included, the NUL not): 0 when the
// node is not a picture's or its text cannot be sized.
uint32_t ImageBase64Room(cdrecord_info* image_header, uint16_t line_mode, int line_breaks);
// The same base64 (mode 2: lines of 72 and LF without blanks) appended to
// the session's named cache, staged in the session's return area and
// appended in pieces of at least 32,672 characters; the characters appended.
uint32_t EncodeImageBase64ToCache(RAZAviZiredod* session, const char* cache_name,
                                  cdrecord_info* image_header, uint16_t line_mode,
                                  int line_breaks);

// Base64 length of the graphic of the database's image resource of that name.
uint32_t GetImageResourceEncodedLength(RAZAviZiredod* session, plat::DBHANDLE db,
                                       const char* name, uint16_t line_mode, int line_breaks);
// The prefix followed by the base64 of the image resource's graphic, or both
// written to the file (then nothing is returned). *length_out gets the base64
// characters written; *heap_flag is set to 1 when the text is on the ordinary
// heap (free() it), else it is a pool block. With a hand-over the text
// collected goes to it whenever it passes its limit.
char* WriteImageResourceData(RAZAviZiredod* session, plat::DBHANDLE db, const char* name,
                             std::FILE* file, uint32_t* length_out, int* heap_flag,
                             const char* prefix, uint16_t line_mode, int line_breaks,
                             const base64_hand_over* hand_over);
