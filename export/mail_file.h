// Mail files read into notes.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/types.h"

class RAZAviZiredod;

// The next logical line of the file (continuation lines that begin with
// blanks or tabs joined, their leading blanks dropped) in the session's
// return area, its length in ReturnLength; null at the end of the file.
// The physical line read ahead waits in the second scratch text while
// *ahead is set.
const char* ReadMimeHeaderLine(RAZAviZiredod* session, std::FILE* file, int* ahead);
// Logical lines up to the next line beginning with "--" (put back for the
// next read) copied into the output while they total at most 63,358
// bytes; a line left out clears *all_kept. The bytes copied.
uint32_t ReadMimePartBody(RAZAviZiredod* session, std::FILE* file, int* ahead, char* output, int* all_kept);
// Reads the mail file of the path into the note: after its "From " line the
// headers To, Cc, Bcc, From, Sender and Subject become items, and the parts
// of its multipart body MIME part items "Body"; then the note is updated.
// 1028 without a path or a note, 259 when the file cannot be opened, 0
// when the file has no content type or boundary (logged), else the
// update's status.
[[nodiscard]] uint16_t ImportMimeFileToNote(RAZAviZiredod* session, int create, plat::NOTEHANDLE note,
                                            const char* path);
