// The messages the library shows to the user, caught while a test runs.
#pragma once
#include <string>
#include <vector>

namespace testsupport {

// While it lives, the messages shown to the user are kept here instead
// (the list starts empty).
class ShownMessages {
 public:
  ShownMessages();
  ~ShownMessages();
  ShownMessages(const ShownMessages&) = delete;
  ShownMessages& operator=(const ShownMessages&) = delete;
  const std::vector<std::string>& texts() const;
};

}  // namespace testsupport
