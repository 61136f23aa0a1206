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

// The messages kept since KeepShownMessages, and the handler that shows
// every other line (trace and progress lines) as it comes: the host message
// handler has no context of its own, and a verb runs on one thread.
struct KeptMessages {
  std::vector<std::string> shown;
  plat::HostMessageHandler pass_on = nullptr;
};

KeptMessages& Kept() {
  thread_local KeptMessages kept;
  return kept;
}

// What the library says to its user begins with its name; trace lines
// (TarnoDebug above 1) and progress lines do not, and are no warnings.
constexpr const char* kLibraryPrefixes[] = {"TARNO: ", "Tarno: "};

std::size_t LibraryPrefixLength(const std::string& message) {
  for (const char* prefix : kLibraryPrefixes)
    if (message.rfind(prefix, 0) == 0) return std::char_traits<char>::length(prefix);
  return std::string::npos;
}

[[nodiscard]] plat::STATUS KeepMessage(const char* text, uint16_t style) {
  std::string message = text;
  KeptMessages& kept = Kept();
  const std::size_t prefix = LibraryPrefixLength(message);
  if (prefix == std::string::npos) {
    if (kept.pass_on == nullptr) return plat::NOERROR;
    return kept.pass_on(text, style);
  }
  message.erase(0, prefix);
  if (std::find(kept.shown.begin(), kept.shown.end(), message) == kept.shown.end()) kept.shown.push_back(message);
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
  KeptMessages& kept = Kept();
  kept.shown.clear();
  const plat::HostMessageHandler current = plat::GetHostMessageHandler();
  if (current != &KeepMessage) kept.pass_on = current;
  plat::SetHostMessageHandler(&KeepMessage);
}

std::vector<std::string> TakeShownMessages() {
  std::vector<std::string> taken;
  taken.swap(Kept().shown);
  return taken;
}

int FinishWithWarnings(const char* verb, const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) std::fprintf(stderr, "tarno %s: warning: %s\n", verb, warning.c_str());
  return warnings.empty() ? kExitDone : kExitPartial;
}

}  // namespace host
