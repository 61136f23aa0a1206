// Where @Print writes (internal to the platform): the output of the agent
// running on this thread, or nowhere.
#pragma once
#include <string>
#include <string_view>

namespace plat::agent {

// Appends one line and its line feed to the running agent's output.
void PrintLine(std::string_view text);

// Sends @Print's lines to `sink` while it lives (nullptr: dropped).
class OutputScope {
 public:
  explicit OutputScope(std::string* sink);
  ~OutputScope();
  OutputScope(const OutputScope&) = delete;
  OutputScope& operator=(const OutputScope&) = delete;

 private:
  std::string* saved_;
};

}  // namespace plat::agent
