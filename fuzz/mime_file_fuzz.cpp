// Fuzz entry point for mail names and addresses: the input, cut into texts
// at each line feed, goes through the address and the display-name forms
// of ExtractMailAddress and through ScrubName. Every outcome is a text of
// fewer than 256 characters that the call may have rewritten, never a
// crash.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "export/export.h"

namespace {

constexpr size_t kTextSize = 256;

void Check(const char* text) {
  if (strnlen(text, kTextSize) >= kTextSize) std::abort();
}

void OneText(const std::string& line) {
  char text[kTextSize] = {};
  std::strncpy(text, line.c_str(), kTextSize - 1);
  const std::string given = text;
  for (int display = 0; display < 2; ++display) {
    std::strncpy(text, given.c_str(), kTextSize - 1);
    const int changed = ExtractMailAddress(text, display ? nullptr : "Display Name", display);
    Check(text);
    if (!changed && given != text) std::abort();
  }
  std::strncpy(text, given.c_str(), kTextSize - 1);
  ScrubName(text);
  Check(text);
  for (const char* c = text; *c; ++c)
    if (*c == ' ') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  while (at <= input.size()) {
    const size_t end = input.find('\n', at);
    OneText(input.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return 0;
}
