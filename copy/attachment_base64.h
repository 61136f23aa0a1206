// A file attachment of a note as base64: into a text buffer or a file, or
// appended to a named cache of the session.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/types.h"

class RAZAviZiredod;

// Writes the base64 of the note's attachment of that name (equal length,
// any case) into the destination, or into the file when one is given, in
// lines of the line mode (2 here: a blank, 68 characters and LF on every
// line). The platform's extraction takes no key: the key is not used.
// Returns the characters written; 0 for an empty attachment; 1028 when the
// note has no attachment of that name; the platform's status when the item
// search, the content read or the extraction fails.
uint32_t WriteAttachmentBase64(RAZAviZiredod* session, plat::NOTEHANDLE note, char* destination,
                               const char* attachment_name, const char* key, std::FILE* file,
                               uint16_t line_mode);
// The same with the status and the count apart: 0 and the characters
// written in *written, or the status above (nothing counted).
[[nodiscard]] plat::STATUS EncodeAttachmentBase64(RAZAviZiredod* session, plat::NOTEHANDLE note, char* destination,
                                                  const char* attachment_name, std::FILE* file, uint16_t line_mode,
                                                  uint32_t* written);
// The same base64, always through the extraction, appended to the session's
// named cache ("n/a" when none is named); the characters stored, 1028 or a
// platform status as above.
uint32_t StreamAttachmentBase64(RAZAviZiredod* session, plat::NOTEHANDLE note,
                                const char* cache_name, const char* attachment_name,
                                const char* key, uint16_t line_mode);
