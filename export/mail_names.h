// Mail names and addresses as the MIME export writes them in header lines.
#pragma once
#include <cstdint>
#include <cstdio>

class RAZAviZiredod;

// Of the text's first 256 characters keeps letters, digits, "_" and "-",
// turns a blank into "_" and drops anything else; the text, rewritten in
// place.
char* ScrubName(char* text);
// Rewrites the mailbox text in place (it must hold 256 bytes): in display
// mode into the name a reader sees (the display name, else the address's
// local part); otherwise into the bare address, or, with a display name and
// an address whose domain has a dot, into "\"name\" <address>". 1 when the
// text was rewritten; 0 for an empty text, one of 256 characters or more,
// or one that has nothing to take out.
int ExtractMailAddress(char* text, const char* display_name, int display_mode);

// The Internet address of a person or the members of a group, looked up
// in the directory's name space `view` (on the server, or locally) and
// written into `output` (`size` bytes): bare, or as a header line with its
// label. 0 written; 257 no room; 725 a group was expanded; 1028 the
// directory has no match (the entry written before the look-up stays).
[[nodiscard]] uint16_t ExpandNames(RAZAviZiredod* session, const char* server, const char* view, const char* name,
                                   const char* address_item, char* output, uint16_t size, int group_mode, int bare,
                                   int display_mode, int header_lines, const char* label, char* group_address,
                                   void* reserved, int* continuation, std::FILE* file);
