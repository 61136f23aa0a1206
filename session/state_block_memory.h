// How the session's state block is given back: NewSessionGlobals makes it
// from the heap (most of it cleared, its work buffers left as they come),
// not with new.
#pragma once

struct SessionGlobals;

// Frees a block NewSessionGlobals made; null is ignored.
void DeleteSessionGlobals(SessionGlobals* globals);
