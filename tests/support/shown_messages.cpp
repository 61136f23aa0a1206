#include "tests/support/shown_messages.h"

#include "platform/environment.h"

namespace testsupport {
namespace {

std::vector<std::string>& Kept() {
  static std::vector<std::string> kept;
  return kept;
}

[[nodiscard]] plat::STATUS Keep(const char* text, uint16_t) {
  Kept().emplace_back(text);
  return 0;
}

}  // namespace

ShownMessages::ShownMessages() {
  Kept().clear();
  plat::SetHostMessageHandler(&Keep);
}

ShownMessages::~ShownMessages() { plat::SetHostMessageHandler(nullptr); }

const std::vector<std::string>& ShownMessages::texts() const { return Kept(); }

}  // namespace testsupport
