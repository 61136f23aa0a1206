// The IDs a link's texts name, as a host's QueryLinkData handler gets them,
// decoded alike for the events of a chunk and of a collection.
#pragma once

#include "platform/types.h"

// The replica ID a link's text names: 16 characters (the high word from the
// first eight, the low word from the ninth on; the renderer's
// "XXXXXXXXXXXXXXXX"), "XXXXXXXX:XXXXXXXX", or "_" and a server-qualified
// form of 18 or more characters holding ":" (digits from the third and the
// eleventh). A group is read up to its first character that is not a
// hexadecimal digit. Any other text, and null: zero.
plat::TIMEDATE ReplicaIdFromLinkText(const char* text);
// The UNID a link's text names: 32 hexadecimal digits ("*NONE*" and the
// JSON form as ParseUNIDText reads them); any other text, and null: zero.
plat::UNIVERSALNOTEID UnidFromLinkText(const char* text);
