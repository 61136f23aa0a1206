// The host message channel, the log and the trace level.
#include "session/messages.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <cstring>

#include "RAZAviZiredod.h"
#include "platform/environment.h"
#include "format/statuses.h"
#include "session/text_nocase.h"

namespace {

constexpr uint16_t kMessageStyle = 6;

// The environment variable that holds the trace level of this session.
void DebugVariableName(const RAZAviZiredod* session, char* name, size_t size) {
  // This default stays in place when there is no session, or when the product name contains a
  // blank, "@" or "?".
  std::snprintf(name, size, "%s", "TarnoDebug");
  if (!session) return;
  char product[kProductNameSize + 1];
  // The field is copied at its full width and ended here, so a product name that fills it without
  // a closing zero is still read correctly.
  std::memcpy(product, session->ProductName, kProductNameSize);
  product[kProductNameSize] = '\0';
  if (std::strpbrk(product, " @?")) return;
  if (std::strlen(product) >= 9 && StartsWithNoCase(product, nullptr, "BrixLinks")) {
    std::snprintf(name, size, "%s", "BRIXDebug");
    return;
  }
  std::snprintf(name, size, "%sDebug", product);
}

// Writes one formatted line, whole however long, to the log, and shows it
// through the host's message function when asked.
__attribute__((format(printf, 2, 0))) void WriteLogLine(plat::STATUS status, const char* format, va_list args,
                                                         bool show) {
  const std::string line = FormattedText(format, args);
  plat::LogWrite(status, line.c_str());
  if (show) ShowStatusMessage(line.c_str());
}

}  // namespace

std::string FormattedText(const char* format, va_list args) {
  // Formatting uses up a va_list, so the measuring pass works on a copy and leaves args fresh for
  // the pass that writes the text.
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // A failed measurement (negative length) gives an empty text. For "%d" with 42 the length is 2,
  // and the second pass gets 3 bytes because the string keeps room for the closing zero.
  std::string text(length > 0 ? size_t(length) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

uint16_t ShowStatusMessage(const char* text) {
  if (!plat::GetHostMessageHandler()) return 0;
  return plat::ShowHostMessage(text, kMessageStyle);
}

uint16_t GetDebugLevel(RAZAviZiredod* session) {
  char name[kProductNameSize + 8];
  DebugVariableName(session, name, sizeof name);
  uint16_t level = static_cast<uint16_t>(plat::EnvGetLong(name));
  // Levels above 4 keep only their two lowest bits: 5 becomes 1, 7 becomes 3 and 8 becomes 0. The
  // cast before has already cut the value to 16 bits, so -1 arrives as 65535 and becomes 3.
  return level > 4 ? static_cast<uint16_t>(level & 3) : level;
}

void LogText(plat::STATUS status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLogLine(status, format, args, false);
  va_end(args);
}

void LogAndShow(plat::STATUS status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLogLine(status, format, args, true);
  va_end(args);
}

void LogTrace(RAZAviZiredod* session, const char* format, ...) {
  // The level is read again on each call, before any formatting, so a suppressed line costs only
  // the look-up. Levels 3 and 4 pass.
  if (GetDebugLevel(session) <= kTraceLinesAbove) return;
  va_list args;
  va_start(args, format);
  WriteLogLine(0, format, args, false);
  va_end(args);
}

void LogOutOfMemory(int line, const char* file) {
  LogText(kStatusOutOfMemory, "Out of memory at %d in %s", line, file ? file : "");
}
