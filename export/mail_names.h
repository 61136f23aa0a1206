// Mail names and addresses as the MIME export writes them in header lines.
#pragma once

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
