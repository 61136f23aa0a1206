// The log: "YYYY-MM-DD hh:mm:ss [status] text" lines appended to log.txt in
// the data directory.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/database.h"
#include "platform/environment.h"
#include "platform/last_answer.h"
#include "platform/store_paths.h"

namespace plat {
namespace {

std::string LogLine(STATUS status, const char* text) {
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d [%u] ", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<unsigned>(status));
  std::string line = stamp;
  // One entry is one line: line breaks inside the text become blanks.
  for (const char* p = text ? text : ""; *p != '\0'; ++p) {
    line += (*p == '\n' || *p == '\r') ? ' ' : *p;
  }
  line += '\n';
  return line;
}

int OpenForAppend(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

}  // namespace

// The thread keeps the last path joined, as every line written asks for it.
std::string LogPath() {
  thread_local LastAnswer last;
  return last.For(store::KeptDataDirectory(), [](const std::string& data) {
    return (std::filesystem::path(data) / "log.txt").string();
  });
}

void LogWrite(STATUS status, const char* text) {
  const std::string path = LogPath();
  int fd = OpenForAppend(path);
  if (fd < 0 && errno == ENOENT) {
    // The data directory is made on the first entry only.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    fd = OpenForAppend(path);
  }
  if (fd < 0) return;
  const std::string line = LogLine(status, text);
  // One write per entry, so that entries of several writers do not interleave.
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace plat
