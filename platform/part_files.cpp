// The list of this process's part files and the removal of those of
// processes that are gone.
#include "platform/part_files.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/files.h"
#include "platform/store_random.h"

namespace plat {
namespace {

// A slot of the list: free, being filled, listed, or taken by the removal.
// Slots are filled and looked up by name under the list's mutex; the
// removal takes no lock (it runs in a signal handler) and reads the path of
// a slot only once it has taken it from the listed state, which no one else
// leaves it in to write it.
enum SlotState : int { kFree, kFilling, kListed, kRemoving };

constexpr size_t kSlots = 64;
constexpr size_t kPathRoom = 4096;

struct Slot {
  std::atomic<int> state{kFree};
  char path[kPathRoom];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler's list needs lock-free states");

// The process's part files: the one list a signal handler can reach.
Slot g_slots[kSlots];
std::mutex g_slots_mutex;

// Folders whose stale part files this process has removed.
std::mutex g_swept_mutex;
std::set<std::string> g_swept_folders;

// The process ID of a part file's name after "<base>.part": digits, "-"
// and sixteen hexadecimal digits; 0 for any other name.
pid_t PartFileProcess(const char* name, const std::string& base) {
  const std::string prefix = base + ".part";
  if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return 0;
  const char* digits = name + prefix.size();
  char* end = nullptr;
  errno = 0;
  const long pid = std::strtol(digits, &end, 10);
  if (errno != 0 || end == digits || *end != '-' || pid <= 0) return 0;
  const size_t hex = std::strspn(end + 1, "0123456789abcdef");
  return hex == 16 && end[17] == '\0' ? pid_t(pid) : 0;
}

// A process that no longer runs: one that runs under another user answers
// EPERM, and its files are left alone.
bool ProcessIsGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

void SweepFolder(const std::string& folder) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const pid_t self = getpid();
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    const size_t part = name.rfind(".part");
    if (part == std::string::npos) continue;
    // The name a part file was made for, then the process that made it.
    const pid_t pid = PartFileProcess(entry->d_name, name.substr(0, part));
    if (pid == 0 || pid == self || !ProcessIsGone(pid)) continue;
    const std::string path = (folder.empty() ? "" : folder + "/") + name;
    std::remove(path.c_str());
  }
  closedir(dir);
}

}  // namespace

std::string PartFileName(const std::string& path) {
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".part%ld-%016" PRIx64, long(getpid()), store::RandomBits64());
  return path + suffix;
}

void ListPartFile(const std::string& part) {
  if (part.size() >= kPathRoom) return;
  std::lock_guard<std::mutex> lock(g_slots_mutex);
  for (Slot& slot : g_slots) {
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slot.path, part.c_str(), part.size() + 1);
    slot.state.store(kListed);
    return;
  }
}

void UnlistPartFile(const std::string& part) {
  std::lock_guard<std::mutex> lock(g_slots_mutex);
  for (Slot& slot : g_slots) {
    if (slot.state.load() != kListed || part != slot.path) continue;
    int expected = kListed;
    // A slot the removal has taken stays taken: the process is ending.
    (void)slot.state.compare_exchange_strong(expected, kFree);
    return;
  }
}

void RemovePartFilesOfProcess() {
  for (Slot& slot : g_slots) {
    int expected = kListed;
    if (slot.state.compare_exchange_strong(expected, kRemoving)) unlink(slot.path);
  }
}

void RemoveStalePartFiles(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : slash == 0 ? "/" : path.substr(0, slash);
  {
    std::lock_guard<std::mutex> lock(g_swept_mutex);
    if (!g_swept_folders.insert(folder).second) return;
  }
  SweepFolder(folder);
}

}  // namespace plat
