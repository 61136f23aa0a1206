// The session's client preference: which set of colour names the colour and
// font specifications use (1 Notes, 0 Web). The session's items copy their
// own preference into it; the last writer wins.
#pragma once
#include <cstdint>

class RAZAviZiredod;

// The Notes names: a new session's preference, and what a caller that writes
// only hex or rgb() texts (where no name is written) passes.
inline constexpr uint32_t kClientPreferenceNotes = 1;

void SetClientPreference(RAZAviZiredod* session, uint32_t preference);
// kClientPreferenceNotes without a session.
uint32_t ClientPreference(const RAZAviZiredod* session);
