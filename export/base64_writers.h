// The base64 writers of the document export.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/types.h"

class RAZAviZiredod;
struct cdrecord_info;
struct render_info;

// Line modes of every base64 writer (with line breaks on): 0 lines of 76
// characters ending in CR LF; 1 (and every mode above 3) 76 and LF; 2 72
// and LF, a blank starting each following line; 3 76 and CR LF, each line
// then escaped for a JSON string ("/" as \/, the line end as \r\n). With
// line breaks off the text is one line (mode 3 still escapes).
enum : uint16_t { kBase64CRLF = 0, kBase64LF = 1, kBase64Folded = 2, kBase64JSON = 3 };

// Fills the table of character pairs the writers encode through; the
// writers call it themselves on first use.
void BuildBase64PairTable();
// Writes the base64 of the bytes into the destination (which must hold the
// whole text and a NUL) or, when a file is given, only to the file; returns
// the number of characters written into the destination (0 for the file,
// and when there is no input or nowhere to write).
uint32_t EncodeBase64(RAZAviZiredod* session, char* destination, const void* bytes,
                      uint32_t count, std::FILE* file, uint16_t line_mode, int line_breaks);
// Appends the base64 of the bytes to the session's named cache in lines of
// 76 (CR LF with mode 0, else LF; no line ends without line breaks), staged
// in the session's return area and appended in pieces of more than 32,671
// characters; returns the characters appended.
uint32_t EncodeBase64ToCache(RAZAviZiredod* session, const void* bytes, uint32_t count,
                             const char* cache_name, uint16_t line_mode, int line_breaks);
// An RFC 2047 word "=?UTF-8?B?...?=" of the text (its bytes to the NUL) in
// the output, or a copy of the text with mode 99 or encode 0; escaped for a
// JSON string (at most 159 characters) when json is set. The output, or
// null without one.
char* EncodeMIMEHeaderWord(RAZAviZiredod* session, const char* text, char* output,
                           uint16_t line_mode, int encode, int json);
// Writes the base64 of the image data held in the segments after the image
// header (an image extension record between them is passed over) to the
// file or into the destination, which must hold the whole text and a NUL.
// With a rendering's context whose BlockSize is not 0, the text collected in
// the destination goes to the rendering's output whenever it passes half a
// block, and collection starts again. Returns the characters left in the
// destination; 0 for a file, or when the node is not an image header
// followed by an image segment.
uint32_t EncodeImageBase64(RAZAviZiredod* session, char* destination, cdrecord_info* image_header,
                           std::FILE* file, uint16_t line_mode, int line_breaks,
                           render_info* context);
// The same base64 (mode 2: lines of 72 and LF without blanks) appended to
// the session's named cache, staged in the session's return area and
// appended in pieces of at least 32,672 characters; the characters appended.
uint32_t EncodeImageBase64ToCache(RAZAviZiredod* session, const char* cache_name,
                                  cdrecord_info* image_header, uint16_t line_mode,
                                  int line_breaks);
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
// The same base64, always through the extraction, appended to the session's
// named cache ("n/a" when none is named); the characters stored, 1028 or a
// platform status as above.
uint32_t StreamAttachmentBase64(RAZAviZiredod* session, plat::NOTEHANDLE note,
                                const char* cache_name, const char* attachment_name,
                                const char* key, uint16_t line_mode);
