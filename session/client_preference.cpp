// The process-wide client preference.
#include "session/client_preference.h"

namespace {
uint32_t g_client_preference = 1;
}

void SetClientPreference(uint32_t preference) { g_client_preference = preference; }
uint32_t ClientPreference() { return g_client_preference; }
