// The handlers of the signals that end a process from outside: the part
// files the process is writing go first, so that a rendering or an export
// cut short leaves no partial file behind.
#include <signal.h>

#include "platform/files.h"

namespace plat {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void EndAfterRemovingPartFiles(int signal_number) {
  RemovePartFilesOfProcess();
  raise(signal_number);  // the default action is back (SA_RESETHAND)
}

}  // namespace

void RemovePartFilesOnSignals() {
  struct sigaction action {};
  action.sa_handler = &EndAfterRemovingPartFiles;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (const int signal_number : kEndingSignals) {
    struct sigaction before {};
    if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace plat
