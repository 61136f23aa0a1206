// The text of a note's item for the JSON imports, read whole.
#pragma once
#include <string>

#include "platform/types.h"

// The whole text of the note's first item of the name (list entries joined
// by `separator`), however long; empty when the item is missing or holds no
// text.
std::string NoteItemTextAll(plat::NOTEHANDLE note, const char* name, const char* separator);
