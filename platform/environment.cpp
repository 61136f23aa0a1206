// Settings: notes.ini in the data directory, overridden by process
// environment variables of the same name.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/charset.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/last_answer.h"
#include "platform/status.h"
#include "platform/store_paths.h"

extern char** environ;

namespace plat {
namespace {

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first `length` characters of `a` and `b` are the same but for case;
// stops at the first that differs, so a shorter `a` ends the comparison at
// its terminator.
bool SamePrefix(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (Folded(a[i]) != Folded(b[i])) return false;
  return true;
}

bool SameName(const char* a, size_t a_len, const char* b, size_t b_len) {
  return a_len == b_len && SamePrefix(a, b, a_len);
}

// One thread's copy of notes.ini. A thread reads the file on its own and
// looks at it again at most once a second, so that settings looked up while
// rendering (fonts, paths, the debug level) cost no lock and no file system
// call; a file changed by another process is seen within a second, and one
// written here (EnvSetString, EnvReload) at once by every thread.
struct IniFile {
  std::string path;
  bool loaded = false;
  struct timespec mtime {};
  off_t size = 0;
  std::vector<std::pair<std::string, std::string>> entries;
  uint64_t generation = 0;  // of the last reading
  std::chrono::steady_clock::time_point checked;
};

constexpr std::chrono::seconds kCheckInterval{1};

// Serializes the writers of the file; readers take no lock.
std::mutex g_write_mutex;
// Counts the writes and reloads asked for here: a copy of another count is
// read again.
std::atomic<uint64_t> g_generation{1};

IniFile& ThreadIni() {
  thread_local IniFile ini;
  return ini;
}

// The settings file of the data directory; the thread keeps the last path
// joined, as every look-up asks for it.
const std::string& IniPath() {
  thread_local LastAnswer last;
  return last.For(store::KeptDataDirectory(), [](const std::string& data) {
    return (std::filesystem::path(data) / "notes.ini").string();
  });
}

// The name of a "name=value" line, blanks around it removed; false for
// section headers and lines without "=".
bool SplitLine(const std::string& line, std::string* name, std::string* value) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos || line.empty() || line[0] == '[') return false;
  size_t begin = 0, end = eq;
  while (begin < end && (line[begin] == ' ' || line[begin] == '\t')) ++begin;
  while (end > begin && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  if (begin == end) return false;
  *name = line.substr(begin, end - begin);
  if (value != nullptr) *value = line.substr(eq + 1);
  return true;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Reads notes.ini again when its path, time or size changed, or a write or
// reload was asked for since it was read; looks at the file at most once a
// second otherwise.
const IniFile& CurrentIni() {
  IniFile& ini = ThreadIni();
  const std::string& path = IniPath();
  const uint64_t generation = g_generation.load(std::memory_order_acquire);
  const auto now = std::chrono::steady_clock::now();
  const bool same_reading = ini.generation == generation && ini.path == path;
  if (same_reading && now - ini.checked < kCheckInterval) return ini;
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  ini.checked = now;
  if (same_reading && ini.loaded == exists &&
      (!exists || (ini.mtime.tv_sec == st.st_mtim.tv_sec && ini.mtime.tv_nsec == st.st_mtim.tv_nsec &&
                   ini.size == st.st_size)))
    return ini;
  ini.path = path;
  ini.generation = generation;
  ini.loaded = exists;
  ini.mtime = exists ? st.st_mtim : timespec{};
  ini.size = exists ? st.st_size : 0;
  ini.entries.clear();
  if (!exists) return ini;
  for (const auto& line : ReadLines(path)) {
    std::string name, value;
    if (SplitLine(line, &name, &value)) ini.entries.emplace_back(name, value);
  }
  return ini;
}

// The process variable of exactly this name, else the first whose name
// differs only in case; one pass over the environment finds either.
bool FromProcess(const char* name, std::string* value) {
  const size_t len = std::strlen(name);
  // a name holding '=' is only ever found as it is written
  const bool foldable = std::memchr(name, '=', len) == nullptr;
  const char* folded = nullptr;
  for (char** env = environ; env != nullptr && *env != nullptr; ++env) {
    const char* entry = *env;
    if (!SamePrefix(entry, name, len) || entry[len] != '=') continue;
    if (std::memcmp(entry, name, len) == 0) {
      *value = entry + len + 1;
      return true;
    }
    if (folded == nullptr && foldable) folded = entry + len + 1;
  }
  if (folded == nullptr) return false;
  *value = folded;
  return true;
}

bool Lookup(const char* name, std::string* value) {
  if (name == nullptr || *name == '\0') return false;
  if (FromProcess(name, value)) return true;
  const size_t len = std::strlen(name);
  for (const auto& [key, val] : CurrentIni().entries) {
    if (SameName(key.data(), key.size(), name, len)) {
      *value = val;
      return true;
    }
  }
  return false;
}

bool ValidName(const char* name) {
  if (name == nullptr || *name == '\0' || *name == '[') return false;
  const size_t len = std::strlen(name);
  if (name[0] == ' ' || name[0] == '\t' || name[len - 1] == ' ' || name[len - 1] == '\t') {
    return false;
  }
  return std::strpbrk(name, "=\r\n") == nullptr;
}

// Writes the lines to a temporary file beside `path` and renames it over.
[[nodiscard]] STATUS ReplaceFile(const std::string& path, const std::vector<std::string>& lines) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const auto& line : lines) out << line << '\n';
    out.flush();
    if (!out) {
      std::remove(temp.c_str());
      return ERR_IO;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return ERR_IO;
  }
  return NOERROR;
}

}  // namespace

bool EnvGetString(const char* name, char* buf, size_t size) {
  std::string value;
  if (!Lookup(name, &value)) {
    if (buf != nullptr && size > 0) buf[0] = '\0';
    return false;
  }
  if (buf != nullptr && size > 0) {
    // A value longer than the buffer is cut between two characters.
    const size_t n = WholeCharacterLength(CS_LMBCS, value, size - 1);
    std::memcpy(buf, value.data(), n);
    buf[n] = '\0';
  }
  return true;
}

long EnvGetLong(const char* name) {
  std::string value;
  if (!Lookup(name, &value)) return 0;
  errno = 0;
  const long number = std::strtol(value.c_str(), nullptr, 10);
  return errno == ERANGE ? (number < 0 ? LONG_MIN : LONG_MAX) : number;
}

[[nodiscard]] STATUS EnvSetString(const char* name, const char* value) {
  if (!ValidName(name) || (value != nullptr && std::strpbrk(value, "\r\n") != nullptr)) {
    return ERR_BAD_ARGUMENT;
  }
  std::lock_guard<std::mutex> lock(g_write_mutex);
  const std::string path = IniPath();
  std::vector<std::string> lines = ReadLines(path);
  if (lines.empty()) lines.push_back("[Notes]");
  const std::string new_line = value ? std::string(name) + "=" + value : std::string();
  bool placed = false;
  std::vector<std::string> out;
  for (const auto& line : lines) {
    std::string key;
    if (SplitLine(line, &key, nullptr) && SameName(key.data(), key.size(), name, std::strlen(name))) {
      if (!placed && value != nullptr) out.push_back(new_line);
      placed = true;
      continue;
    }
    out.push_back(line);
  }
  if (!placed && value != nullptr) out.push_back(new_line);
  const STATUS status = ReplaceFile(path, out);
  g_generation.fetch_add(1, std::memory_order_release);
  return status;
}

void EnvReload() { g_generation.fetch_add(1, std::memory_order_release); }

}  // namespace plat
