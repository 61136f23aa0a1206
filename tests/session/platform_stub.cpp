// Temporary stand-ins for platform services that are not in main yet; the
// test binary links them until the platform's own land.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/charset.h"
#include "platform/environment.h"
#include "platform/status.h"

namespace plat {
namespace {
HostMessageHandler g_handler = nullptr;
}  // namespace

bool EnvGetString(const char* name, char* buf, size_t size) {
  const char* v = std::getenv(name);
  if (!v) return false;
  std::snprintf(buf, size, "%s", v);
  return true;
}
long EnvGetLong(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::atol(v) : 0;
}
void EnvReload() {}
std::string LogPath() {
  const char* d = std::getenv("NOTES_DATA_DIR");
  return std::string(d ? d : ".") + "/log.txt";
}
void LogWrite(STATUS status, const char* text) {
  std::ofstream(LogPath(), std::ios::app) << "2026-01-01 00:00:00 [" << status << "] " << text << "\n";
}
void SetHostMessageHandler(HostMessageHandler handler) { g_handler = handler; }
HostMessageHandler GetHostMessageHandler() { return g_handler; }
STATUS ShowHostMessage(const char* text, uint16_t style) { return g_handler ? g_handler(text, style) : 0; }
NlsInfo* NlsProcessInfo() { return nullptr; }
}  // namespace plat
