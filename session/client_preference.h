// The process-wide client preference: which set of colour names the colour
// and font specifications use (1 Notes, 0 Web). Items copy their own
// preference into it; the last writer wins.
#pragma once
#include <cstdint>

void SetClientPreference(uint32_t preference);
uint32_t ClientPreference();
