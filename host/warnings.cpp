// What a verb that did its work says of what it could not do whole: the
// damage of a rich text item it read, found through the platform, and the
// messages the library showed while it worked (a picture it could not
// write, ...), each as one warning line on stderr.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/composite.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/status.h"

namespace host {
namespace {

// The messages shown since KeepShownMessages: the host message handler has
// no context of its own, and the program runs one verb on one thread.
std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}

constexpr char kLibraryPrefix[] = "TARNO: ";

[[nodiscard]] plat::STATUS KeepMessage(const char* text, uint16_t /*style*/) {
  std::string message = text;
  if (message.rfind(kLibraryPrefix, 0) == 0) message.erase(0, sizeof kLibraryPrefix - 1);
  std::vector<std::string>& shown = Shown();
  if (std::find(shown.begin(), shown.end(), message) == shown.end()) shown.push_back(message);
  return plat::NOERROR;
}

[[nodiscard]] plat::STATUS CountRecord(void* ctx, const char*, uint16_t, uint32_t) {
  ++*static_cast<uint32_t*>(ctx);
  return 0;
}

}  // namespace

std::string ItemDamage(plat::NOTEHANDLE note, const char* item, plat::NOTEID id) {
  uint32_t whole = 0;
  const plat::STATUS status = plat::CompositeEnumerateItems(note, item, &CountRecord, &whole);
  if (status == plat::NOERROR) return "";
  return std::string("the item \"") + item + "\" of note " + NoteIdText(id) + " is damaged after record " +
         std::to_string(whole) + ": " + PlatformStatusMessage(status) + "; the output holds what could be read";
}

void KeepShownMessages() {
  Shown().clear();
  plat::SetHostMessageHandler(&KeepMessage);
}

std::vector<std::string> TakeShownMessages() {
  std::vector<std::string> taken;
  taken.swap(Shown());
  return taken;
}

int FinishWithWarnings(const char* verb, const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) std::fprintf(stderr, "tarno %s: warning: %s\n", verb, warning.c_str());
  return warnings.empty() ? kExitDone : kExitPartial;
}

}  // namespace host
