// The stream a mailbox message is written through: every line that a
// mailbox reader would take for a message separator ("From ", after any
// ">") gets one more ">" in front on its way into the mailbox file. The
// start of each line is held back only until it is clear whether it needs
// that; nothing else is kept.
#include <cstdio>
#include <cstring>
#include <new>

#include <sys/types.h>

#include "export/mime_export.h"

namespace {

constexpr char kSeparatorWord[] = "From ";
constexpr size_t kSeparatorLength = sizeof kSeparatorWord - 1;

struct mailbox_escape {
  std::FILE* out = nullptr;
  bool line_start = true;  // the line's first bytes are still being looked at
  size_t quotes = 0;       // ">" held back at the line's start
  size_t matched = 0;      // bytes of "From " held back after them
};

bool Put(mailbox_escape& e, const char* bytes, size_t length) {
  return length == 0 || std::fwrite(bytes, 1, length, e.out) == length;
}

bool PutQuotes(mailbox_escape& e, size_t count) {
  char quotes[64];
  std::memset(quotes, '>', sizeof quotes);
  for (size_t n; count > 0; count -= n) {
    n = count < sizeof quotes ? count : sizeof quotes;
    if (!Put(e, quotes, n)) return false;
  }
  return true;
}

// The held-back start of the line as it came, with one more ">" when it
// is a separator.
bool Release(mailbox_escape& e, bool escape) {
  const bool ok = PutQuotes(e, e.quotes + (escape ? 1 : 0)) && Put(e, kSeparatorWord, e.matched);
  e.quotes = e.matched = 0;
  return ok;
}

// One byte of a line's start: held back while it may still begin a
// separator, else the line goes on as it came.
bool LookAtLineStart(mailbox_escape& e, char c) {
  if (e.matched == 0 && c == '>') {
    ++e.quotes;
    return true;
  }
  if (c == kSeparatorWord[e.matched]) {
    if (++e.matched < kSeparatorLength) return true;
    e.line_start = false;
    return Release(e, true);
  }
  e.line_start = c == '\n';
  return Release(e, false) && Put(e, &c, 1);
}

ssize_t WriteEscaped(void* cookie, const char* data, size_t size) {
  auto& e = *static_cast<mailbox_escape*>(cookie);
  for (size_t at = 0; at < size;) {
    if (e.line_start) {
      if (!LookAtLineStart(e, data[at++])) return -1;
      continue;
    }
    const void* end = std::memchr(data + at, '\n', size - at);
    const size_t next = end ? static_cast<size_t>(static_cast<const char*>(end) - data) + 1 : size;
    if (!Put(e, data + at, next - at)) return -1;
    e.line_start = end != nullptr;
    at = next;
  }
  return static_cast<ssize_t>(size);
}

// A last line without its line feed goes out as it came.
int CloseEscaped(void* cookie) {
  auto* e = static_cast<mailbox_escape*>(cookie);
  const bool ok = Release(*e, false);
  delete e;
  return ok ? 0 : EOF;
}

}  // namespace

std::FILE* OpenMailboxEscape(std::FILE* mailbox) {
  auto* e = new (std::nothrow) mailbox_escape{mailbox};
  if (!e) return nullptr;
  const cookie_io_functions_t functions{nullptr, WriteEscaped, nullptr, CloseEscaped};
  std::FILE* stream = fopencookie(e, "w", functions);
  if (!stream) delete e;
  return stream;
}
