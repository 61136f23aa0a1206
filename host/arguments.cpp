// What the verbs read from the command line (note IDs, universal IDs,
// database paths) and how they name statuses in their messages.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "host/host.h"
#include "platform/status.h"
#include "session/notes_lookup.h"
#include "session/status_text.h"

namespace host {
namespace {

// Turns command-line text into note IDs, universal IDs and paths, and status codes into messages.
// ParseNoteName chooses by length: a 32-character text is tried only as a universal ID, anything
// else as a decimal or 0x number, checked by AllOf and then converted by ReadNumber. Check and
// CheckLibrary throw HostError on a nonzero status, each with the text lookup of its own status
// family.
constexpr size_t kUnidDigits = 32;

// False when nothing follows `from`, so an empty text is no number. The cast matters because the
// ctype functions do not accept negative char values.
bool AllOf(const std::string& text, size_t from, int (*is_digit)(int)) {
  return from < text.size() &&
         std::all_of(text.begin() + from, text.end(), [&](char c) { return is_digit(static_cast<unsigned char>(c)); });
}

// The whole text from `from` on as a number of the base; false when it does
// not fit 32 bits.
bool ReadNumber(const std::string& text, size_t from, int base, plat::NOTEID* id) {
  uint64_t value = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    // Relies on AllOf having passed the digits. In base 16, "1F" gives 1, then 1 * 16 + 15 = 31.
    value = value * base + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    // Tested after each digit, so the 64-bit value cannot wrap before an overflow is noticed.
    if (value > UINT32_MAX) return false;
  }
  *id = static_cast<plat::NOTEID>(value);
  return true;
}

}  // namespace

std::string NoteIdText(plat::NOTEID id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(id));
  return text;
}

bool ParseNoteName(const std::string& text, NoteName* out) {
  *out = {};
  if (text.size() == kUnidDigits) {
    out->is_unid = ParseUNIDText(&out->unid, text.c_str(), 0, 0, 0) != 0;
    return out->is_unid;
  }
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const bool read = hex ? AllOf(text, 2, &isxdigit) && ReadNumber(text, 2, 16, &out->id)
                        : AllOf(text, 0, &isdigit) && ReadNumber(text, 0, 10, &out->id);
  return read;
}

std::string DatabasePathArgument(const std::string& text) {
  if (text.find_first_of("/\\") == std::string::npos) return text;
  std::string path = text;
  std::replace(path.begin(), path.end(), '\\', '/');
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // If the absolute path cannot be formed, the text is still returned with its backslashes turned.
  return error ? path : absolute.lexically_normal().string();
}

std::string StatusMessage(plat::STATUS status) {
  return StatusText(status) + " (status " + std::to_string(status) + ")";
}

std::string PlatformStatusMessage(plat::STATUS status) {
  char text[256];
  plat::StatusText(status, text, sizeof text);
  return std::string(text) + " (status " + std::to_string(status) + ")";
}

void Check(plat::STATUS status, const std::string& what) {
  if (status != plat::NOERROR) throw HostError{what + ": " + PlatformStatusMessage(status)};
}

void CheckLibrary(uint16_t status, const std::string& what) {
  if (status != 0) throw HostError{what + ": " + StatusMessage(status)};
}

}  // namespace host
