// Standard output as the verbs write it: a write or a close that fails is a
// failure of the verb, never output lost without a word.
#include <cstdio>

#include "host/host.h"

namespace host {

bool StandardOutputWritten() {
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  const bool closed = std::fclose(stdout) == 0;
  return flushed && closed;
}

}  // namespace host
