// The process-wide message-suppression switch. Any session's item may set it
// while others read it: one atomic word, the last writer winning.
#include "session/messages.h"

#include <atomic>

namespace {
std::atomic<int> g_suppressed{0};
}

void SetMessageSuppression(int on) { g_suppressed.store(on ? 1 : 0, std::memory_order_relaxed); }
int MessagesSuppressed() { return g_suppressed.load(std::memory_order_relaxed); }
