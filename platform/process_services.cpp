// Delays and the temporary folder.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/environment.h"

namespace plat {

// Sleeps one millisecond per unit, unless ClockAdvance returns true, which replaces the real wait.
void Delay(uint32_t units) {
  if (units == 0 || detail::ClockAdvance(units)) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(units));
}

// The first variable that is set and not empty wins. The result ends in "/", so a file name can be
// appended directly.
std::string TempDirectory() {
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
    const char* dir = std::getenv(name);
    if (dir == nullptr || *dir == '\0') continue;
    std::string path = dir;
    if (path.back() != '/') path += '/';
    return path;
  }
  return "/tmp/";
}

}  // namespace plat
