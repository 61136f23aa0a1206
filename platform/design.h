// Design notes by name, note class and design-flag pattern.
// Design notes carry "$TITLE" (name|alias|...) and "$Flags". The pattern
// rules are documented in design_pattern.cpp.
#pragma once
#include "platform/types.h"

namespace plat {

// Looks up a design note: its class must match note_class (any bit), one of
// its "$TITLE" names must equal `name` (case-insensitive, surrounding blanks
// ignored), and its "$Flags" must satisfy `pattern` (nullptr or "" = any).
// ERR_NOTE_NOT_FOUND when there is none.
[[nodiscard]] STATUS DesignLookup(DBHANDLE db, uint16_t note_class, const char* pattern, const char* name,
                    uint16_t name_len, NOTEID* note_id);

// True when the design flags satisfy the pattern.
bool DesignFlagsMatch(const char* flags, const char* pattern);

}  // namespace plat
