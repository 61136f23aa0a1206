// Mail names and addresses: a name made fit for an address, and the
// address or the display name taken out of a mailbox text.
#include "export/mail_names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/charset.h"
#include "platform/names.h"
#include "platform/status.h"
#include "session/session.h"

namespace {

constexpr size_t kTextSize = 256;

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The display name in front of "<": the quoted part when there is one,
// commas and semicolons as blanks, trimmed.
std::string DisplayPart(const std::string& text) {
  const size_t angle = text.find('<');
  std::string part = angle == 0 ? text : text.substr(0, angle);
  const size_t quote = part.find('"');
  if (quote != std::string::npos) {
    const size_t close = part.find('"', quote + 1);
    part = part.substr(quote + 1, close == std::string::npos ? std::string::npos : close - quote - 1);
  }
  for (char& c : part)
    if (c == ',' || c == ';') c = ' ';
  return Trimmed(part);
}

// The address between "<" and ">" outside quoted strings; false without "<".
bool AngleAddress(const std::string& text, std::string* address) {
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (quoted || text[i] != '<') continue;
    const size_t end = text.find('>', i + 1);
    *address = text.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    return true;
  }
  return false;
}

// A display name goes into one header line: a line break becomes a blank.
std::string OneLine(const char* text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

int Replace(char* text, const std::string& value) {
  const size_t n = value.size() < kTextSize - 1 ? value.size() : kTextSize - 1;
  std::memcpy(text, value.data(), n);
  text[n] = '\0';
  return 1;
}

}  // namespace

char* ScrubName(char* text) {
  if (!text) return text;
  const size_t length = strnlen(text, kTextSize);
  size_t out = 0;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (IsAsciiAlnum(c) || c == '_' || c == '-') text[out++] = c;
    else if (c == ' ') text[out++] = '_';
  }
  text[out] = '\0';
  return text;
}

namespace {

// The rewrite of a mailbox text (see ExtractMailAddress); the quoted form
// is made while it stays shorter than `room`. 0 in `changed` when there is
// nothing to take out.
std::string RewrittenMailbox(const std::string& given, const char* display_name, int display_mode, size_t room,
                             int* changed) {
  *changed = 1;
  if (display_mode && given.find('<') != std::string::npos) {
    const std::string name = DisplayPart(given);
    if (name.empty()) *changed = 0;
    return name.empty() ? given : name;
  }
  std::string address;
  if (!AngleAddress(given, &address)) {
    if (!display_mode) {
      *changed = 0;
      return given;
    }
    address = given;
  }
  if (display_mode) {
    const size_t at = address.find('@');
    if (at != std::string::npos && at != 0) address.resize(at);
    return address;
  }
  if (display_name && *display_name) {
    const size_t at = address.find('@');
    const bool dotted = at != std::string::npos && address.find('.', at) != std::string::npos;
    const std::string name = OneLine(display_name);
    if (dotted && address.size() + name.size() + 6 < room) return "\"" + name + "\" <" + address + ">";
  }
  return address;
}

}  // namespace

int ExtractMailAddress(char* text, const char* display_name, int display_mode) {
  if (!text) return 0;
  const size_t length = strnlen(text, kTextSize);
  if (length == 0 || length >= kTextSize) return 0;
  int changed = 0;
  const std::string value = RewrittenMailbox(std::string(text, length), display_name, display_mode, kTextSize, &changed);
  return changed ? Replace(text, value) : 0;
}

std::string MailboxText(const std::string& text, int display_mode) {
  int changed = 0;
  return text.empty() ? text : RewrittenMailbox(text, nullptr, display_mode, std::string::npos, &changed);
}

uint16_t AbbreviateName(char* name, char* output, uint16_t size) {
  constexpr uint16_t kLargest = 256;
  if (!name || size == 0) return 0;
  if (size > kLargest) size = kLargest;
  // The whole abbreviation (never longer than the name), then cut between
  // whole characters.
  const uint16_t whole = static_cast<uint16_t>(std::min<size_t>(std::strlen(name) + 1, UINT16_MAX));
  std::string shortened(whole, '\0');
  uint16_t length = 0;
  const plat::STATUS status = plat::NameAbbreviate(name, shortened.data(), whole, &length);
  if (status && status != plat::ERR_TRUNCATED) return 0;
  shortened.resize(strnlen(shortened.data(), whole));
  length = static_cast<uint16_t>(plat::WholeCharacterLength(plat::CS_LMBCS, shortened, size - 1u));
  char* target = output ? output : name;
  std::memcpy(target, shortened.data(), length);
  target[length] = '\0';
  return length;
}

uint16_t GetCommonName(const char* name, char* output, uint16_t size) {
  if (!name || !output || size == 0) return 0;
  std::string copy = name;
  copy.push_back('\0');
  const uint16_t length = AbbreviateName(copy.data(), output, size);
  if (char* slash = static_cast<char*>(std::memchr(output, '/', length))) {
    *slash = '\0';
    return static_cast<uint16_t>(slash - output);
  }
  return length;
}
