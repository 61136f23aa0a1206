// The base64 writers of blocks held in memory: into a text buffer or a
// file, into a named cache of the session, and RFC 2047 encoded words.
#pragma once
#include <cstdint>
#include <cstdio>

class RAZAviZiredod;

// Line modes of every base64 writer (with line breaks on): 0 lines of 76
// characters ending in CR LF; 1 (and every mode above 3) 76 and LF; 2 72
// and LF, a blank starting each following line; 3 76 and CR LF, each line
// then escaped for a JSON string ("/" as \/, the line end as \r\n). With
// line breaks off the text is one line (mode 3 still escapes).
enum : uint16_t { kBase64CRLF = 0, kBase64LF = 1, kBase64Folded = 2, kBase64JSON = 3 };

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
