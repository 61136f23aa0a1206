// The host message service: a handler the host installs; none answers 0.
#include <atomic>

#include "platform/environment.h"
#include "platform/status.h"

namespace plat {
namespace {

std::atomic<HostMessageHandler> g_handler{nullptr};

}  // namespace

void SetHostMessageHandler(HostMessageHandler handler) { g_handler.store(handler); }

HostMessageHandler GetHostMessageHandler() { return g_handler.load(); }

[[nodiscard]] STATUS ShowHostMessage(const char* text, uint16_t style) {
  const HostMessageHandler handler = g_handler.load();
  if (handler == nullptr) return NOERROR;
  return handler(text ? text : "", style);
}

}  // namespace plat
