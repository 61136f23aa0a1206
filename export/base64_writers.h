// The base64 writers of the document export.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/types.h"

class RAZAviZiredod;
struct cdrecord_info;

// Writes the base64 of the bytes into the destination or the file, unbroken
// when line_breaks is 0; returns the number of characters written.
uint32_t EncodeBase64(RAZAviZiredod* session, char* destination, const void* bytes,
                      uint32_t count, std::FILE* file, uint16_t line_mode, int line_breaks);
// Writes the base64 of the image data held in the segments after the image
// header to the file or into the destination; returns the characters written.
uint32_t EncodeImageBase64(RAZAviZiredod* session, char* destination, cdrecord_info* image_header,
                           std::FILE* file, uint16_t line_mode, int line_breaks,
                           char* extra_buffer);
// Writes the base64 of the note's attachment of that name (decrypted with
// the key when one is given) into the destination, or into the file when one
// is given, in lines of the line mode; returns the characters written.
uint32_t WriteAttachmentBase64(RAZAviZiredod* session, plat::NOTEHANDLE note, char* destination,
                               const char* attachment_name, const char* key, std::FILE* file,
                               uint16_t line_mode);
// The same base64 appended to the session's named cache; returns the
// characters stored.
uint32_t StreamAttachmentBase64(RAZAviZiredod* session, plat::NOTEHANDLE note,
                                const char* cache_name, const char* attachment_name,
                                const char* key, uint16_t line_mode);
