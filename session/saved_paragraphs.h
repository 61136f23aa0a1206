// The paragraph definitions an action keeps aside (their old forms), in a
// list of the session's state block that grows as the action needs.
#pragma once
#include <cstdint>

class RAZAviZiredod;

// Appends a block taken from the session's pool, which the list then owns;
// its index, or -1 when the list cannot grow (the block stays the caller's).
[[nodiscard]] int AppendSavedParagraph(RAZAviZiredod* session, char* copy);

// Frees the saved blocks and the list itself.
void ClearSavedParagraphList(RAZAviZiredod* session);
