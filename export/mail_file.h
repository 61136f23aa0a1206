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
// *ahead is set. A physical line longer than that text is read in pieces
// and stays one line. A logical line of 65,341 bytes or more keeps only its
// pieces that fit and clears *all_kept (when given).
const char* ReadMimeHeaderLine(RAZAviZiredod* session, std::FILE* file, int* ahead, int* all_kept = nullptr);
// The body's lines as they stand (blanks that begin a line kept) up to the
// next line beginning with "--" (put back for the next read), copied into
// the output while they total at most 63,358 bytes; a line left out clears
// *all_kept. The bytes copied.
uint32_t ReadMimePartBody(RAZAviZiredod* session, std::FILE* file, int* ahead, char* output, int* all_kept);
// Reads the mail file of the path into the note: after its "From " line the
// headers To, Cc, Bcc, From, Sender and Subject become items, and the parts
// of its multipart body MIME part items "Body"; then the note is updated.
// 1028 without a path or a note, 259 when the file cannot be opened, 0
// when the file has no content type or boundary (logged), 563 (the note
// not updated) when a header line or a part does not fit whole, else the
// update's status.
[[nodiscard]] uint16_t ImportMimeFileToNote(RAZAviZiredod* session, int create, plat::NOTEHANDLE note,
                                            const char* path);

// Every item of the name as text into the output (size bytes): the prefix
// and the value of each (text lists joined by the list separator, numbers
// as "%g", times as text, the fallback for any other type), items joined
// by the item separator, all cut to the size. 0 when done, and when the
// note has no such item (the output is then left as it was); the
// platform's status when the walk fails.
[[nodiscard]] uint16_t ConcatenateItemText(plat::NOTEHANDLE note, const char* item_name, const char* prefix,
                                           const char* list_separator, const char* item_separator,
                                           const char* unknown, char* output, uint32_t size);
// The note's plain items (numbers, times, texts and their lists) as header
// lines of a message, CR LF ended: an "X_" field under its own name ("_"
// as "-", at most 64 characters), any other as an "X-Notes-Item" line with
// its name, both with the item flags but the summary flag when any is
// left. The address, subject and receipt fields are not written. 0, or the
// status of a failed walk or write.
[[nodiscard]] uint16_t WriteItemsAsMimeHeaders(plat::NOTEHANDLE note, std::FILE* file);
[[nodiscard]] uint16_t WriteItemAsMimeHeader(plat::NOTEHANDLE note, const char* name, uint16_t type, uint16_t flags,
                                             std::FILE* file);
