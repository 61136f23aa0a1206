// Mail names and addresses as the MIME export writes them in header lines.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/types.h"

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
// The same rewrite of a text of any length, without a display name: the
// rewritten text, or the text as it was.
std::string MailboxText(const std::string& text, int display_mode);
// The abbreviated form of a hierarchical name (keys and "=" dropped, parts
// joined by "/") into the output, or in place without one; sizes above 256
// count as 256 and the text is cut to size - 1 between whole characters of
// the platform's set. The length written; 0 for a
// null name, a size of 0 or a failure of the platform.
uint16_t AbbreviateName(char* name, char* output, uint16_t size);
// The abbreviated form cut at its first "/"; its length.
uint16_t GetCommonName(const char* name, char* output, uint16_t size);
// The entries of a text-list item of the note written as addresses into
// the output (size bytes) or, entry by entry, to the file: names looked up
// in the directory's view for their Internet address with the resolve
// level, groups expanded to their members with resolve groups, as a list,
// as header lines with the label, or as display names. The length of the
// text left in the output; 0 without a note or entries. With `cut`, whether
// anything was left out (or a name written in place of its expansion) for
// want of room.
uint32_t ExpandNameItem(RAZAviZiredod* session, const char* server, const char* view, plat::NOTEHANDLE note,
                        const char* item_name, const char* address_item, char* output, uint32_t size,
                        int resolve_level, int resolve_groups, int bare, int display_mode, int header_lines,
                        const char* label, std::FILE* file, int* continued, bool* cut = nullptr);
// The whole expansion of the item as ExpandNameItem writes it as a list
// (no file, no header lines; "InternetAddress" of the directory), from an
// output of `size` bytes that doubles until nothing is left out. The lent
// name space is as one whole expansion leaves it (a run that was cut gives
// back what it learned and collected before the next).
std::string ExpandNameItemWhole(RAZAviZiredod* session, const char* view, plat::NOTEHANDLE note,
                                const char* item_name, uint32_t size, int resolve_level, int resolve_groups,
                                int display_mode, const char* label);
// One name as an address into the output (size bytes): a pair of the lent
// name space, else the directory's "InternetAddress" of the person looked
// up in the view, or in group mode a group's members, each expanded in
// turn (a group met again adds nothing). 0 when written, 257 without
// room (the output then empty), 725 when a group was expanded, 1028 when
// the directory does not know the name (its name stays written).
[[nodiscard]] uint16_t ExpandNames(RAZAviZiredod* session, const char* server, const char* view, const char* name,
                     const char* address_item, char* output, uint32_t size, int group_mode, int bare,
                     int display_mode, int header_lines, const char* label, const char* group_address,
                     int reserved, int* continued, std::FILE* file);
// The mail domain of the environment's mail server (the client's
// "MailServer", a server's own "ServerName") from the directory's server
// document, cut to size - 1: 1 when found; 0 without a server name, a
// directory or a domain; 1028 when the directory has no such server.
uint16_t GetSMTPHostDomain(char* output, uint16_t size);
// Fills the session's mail domain when it is empty or "xxx": from the
// setting "TarnoInternetDomain", else from the mail server's domain.
void FillMailDomain(RAZAviZiredod* session);
