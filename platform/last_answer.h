// The answer worked out for the last key asked, for a look-up that a thread
// asks with the same key many times: it is worked out again only when the
// key differs. Each look-up keeps its own as a thread_local.
#pragma once
#include <string>
#include <string_view>

namespace plat {

class LastAnswer {
 public:
  // The answer for `key`: the kept one, or make(key) kept in its place. A
  // key asked again is only compared, never copied.
  template <typename Make>
  const std::string& For(std::string_view key, Make make) {
    if (!known_ || key_ != key) {
      known_ = false;  // until the new answer is made
      key_ = key;
      answer_ = make(key_);
      known_ = true;
    }
    return answer_;
  }

 private:
  bool known_ = false;
  std::string key_;
  std::string answer_;
};

}  // namespace plat
