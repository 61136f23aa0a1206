// The process-wide message-suppression switch.
#include "session/messages.h"

namespace {
int g_suppressed = 0;
}

void SetMessageSuppression(int on) { g_suppressed = on ? 1 : 0; }
int MessagesSuppressed() { return g_suppressed; }
