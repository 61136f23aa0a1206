// The process-wide client preference. Any session's item may set it while
// others read it: one atomic word, the last writer winning.
#include "session/client_preference.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_client_preference{1};
}

void SetClientPreference(uint32_t preference) { g_client_preference.store(preference, std::memory_order_relaxed); }
uint32_t ClientPreference() { return g_client_preference.load(std::memory_order_relaxed); }
