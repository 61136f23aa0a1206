// Names: forms of hierarchical names, the current user, and look-ups in the
// directory.
//
// The directory is the database "names.nsf" in the data directory; every
// server is served from it, so a server name never chooses a file. Its
// documents (class document) name their kind in "Form":
//   Person: "FullName" (text list, canonical name first, then other names),
//           "ShortName", "InternetAddress", "FirstName", "LastName", ...
//   Group:  "ListName", "Members" (text list), "InternetAddress", ...
//   Server: "ServerName" (canonical), "SMTPFullHostDomain", ...
// Name spaces and the names they know a document by (compared without
// regard to case; a canonical name also by its abbreviated form and its
// common name):
//   "$Users":          people by every "FullName" entry, "ShortName" entry,
//                      "InternetAddress" and "FirstName LastName"; groups by
//                      every "ListName" entry;
//   "($ServersLookup)": servers by "ServerName".
// The parentheses around a name space's name may be left out.
#pragma once
#include "platform/types.h"

namespace plat {

// The abbreviated, canonical and common-name forms of a name, cut to
// size - 1 bytes (ERR_TRUNCATED then) and terminated.
[[nodiscard]] STATUS NameAbbreviate(const char* name, char* out, uint16_t size, uint16_t* length);
[[nodiscard]] STATUS NameCanonicalize(const char* name, char* out, uint16_t size, uint16_t* length);
[[nodiscard]] STATUS NameCommon(const char* name, char* out, uint16_t size, uint16_t* length);

// The current user: the setting "UserName" as given, else "Anonymous".
[[nodiscard]] STATUS UserNameGet(char* out, uint16_t size, uint16_t* length);

// Looks `name_count` names up in `namespace_count` name spaces, reading
// `item_count` items of every match. The three lists are texts one after
// another, each ended by a zero byte. The result is a memory handle the
// caller frees, read with the functions below. `server` and `flags` are
// accepted and not used. ERR_NO_SUCH_DATABASE without "names.nsf";
// ERR_BAD_ARGUMENT for an unknown name space.
[[nodiscard]] STATUS NameLookup(const char* server, uint16_t flags, uint16_t namespace_count,
                  const char* namespaces, uint16_t name_count, const char* names,
                  uint16_t item_count, const char* items, DHANDLE* result);
// Matches of name `name` in name space `space` (both 0-based), in note ID
// order; 0 for indexes out of range or a handle that is no result.
uint32_t NameLookupMatches(DHANDLE result, uint16_t space, uint16_t name);
// Item `item` (0-based, in the order asked) of a match: its type and value
// (after the type word, valid while the result lives). ERR_ITEM_NOT_FOUND
// when the match has no such item.
[[nodiscard]] STATUS NameLookupItem(DHANDLE result, uint16_t space, uint16_t name, uint32_t match,
                      uint16_t item, uint16_t* type, const void** value, uint32_t* length);
// Entry `entry` of that item as text (a single value is entry 0; numbers and
// times by ValueToText), cut to size - 1 bytes and terminated.
[[nodiscard]] STATUS NameLookupItemText(DHANDLE result, uint16_t space, uint16_t name, uint32_t match,
                          uint16_t item, uint16_t entry, char* text, uint16_t size,
                          uint16_t* length);

}  // namespace plat
