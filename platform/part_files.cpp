// The list of this process's part files and the removal of those of
// processes that are gone.
#include "platform/part_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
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

// What a listed path is, and so how the removal goes about it.
enum class SlotKind : int {
  kPartFile,    // a part file being written
  kOutputFile,  // a file a run wrote beside its output, not kept yet
  kFolderTree,  // a run's private folder, removed with what it holds
  kFolder,      // a folder a run made beside its output, removed when empty
};

constexpr size_t kSlots = 256;
constexpr size_t kPathRoom = 4096;
// Sub-folders a private folder's removal goes into.
constexpr int kTreeDepth = 8;

struct Slot {
  std::atomic<int> state{kFree};
  SlotKind kind = SlotKind::kPartFile;
  char path[kPathRoom];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler's list needs lock-free states");

// The process's part files, and the outputs and folders of its runs: the one
// list a signal handler can reach.
Slot g_slots[kSlots];
std::mutex g_slots_mutex;

// Whether the files and folders of a run's output are listed now (between
// BeginRunOutputs and EndRunOutputs).
std::atomic<bool> g_recording{false};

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

void ListSlot(const std::string& path, SlotKind kind) {
  if (path.size() >= kPathRoom) return;
  std::lock_guard<std::mutex> lock(g_slots_mutex);
  for (Slot& slot : g_slots) {
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    slot.kind = kind;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.state.store(kListed);
    return;
  }
}

// Unlists the paths of the kinds (all of them, or the one path).
void UnlistSlots(const char* path, std::initializer_list<SlotKind> kinds) {
  std::lock_guard<std::mutex> lock(g_slots_mutex);
  for (Slot& slot : g_slots) {
    if (slot.state.load() != kListed || (path && std::strcmp(path, slot.path) != 0)) continue;
    bool wanted = false;
    for (SlotKind kind : kinds) wanted = wanted || slot.kind == kind;
    if (!wanted) continue;
    int expected = kListed;
    // A slot the removal has taken stays taken: the process is ending.
    (void)slot.state.compare_exchange_strong(expected, kFree);
    if (path) return;
  }
}

// The directory entries of getdents64, as the kernel writes them.
struct DirectoryEntry {
  uint64_t inode;
  int64_t offset;
  unsigned short length;
  unsigned char type;
  char name[1];
};

bool IsDotName(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

// Removes what the open folder holds, its sub-folders to the depth given,
// with calls a signal handler may make (no allocation, no lock).
void EmptyFolderAt(int folder, int depth) {
  alignas(DirectoryEntry) char buffer[4096];
  for (;;) {
    const long got = syscall(SYS_getdents64, folder, buffer, sizeof buffer);
    if (got <= 0) return;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer + at);
      at += entry->length;
      if (IsDotName(entry->name)) continue;
      if (unlinkat(folder, entry->name, 0) == 0 || errno != EISDIR || depth == 0) continue;
      const int inner = openat(folder, entry->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (inner < 0) continue;
      EmptyFolderAt(inner, depth - 1);
      close(inner);
      unlinkat(folder, entry->name, AT_REMOVEDIR);
    }
  }
}

void RemoveFolderTreeNow(const char* path) {
  const int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) {
    EmptyFolderAt(folder, kTreeDepth);
    close(folder);
  }
  rmdir(path);
}

// Takes every listed slot of the kind and removes its path.
void RemoveListed(SlotKind kind) {
  for (Slot& slot : g_slots) {
    if (slot.state.load() != kListed || slot.kind != kind) continue;
    int expected = kListed;
    if (!slot.state.compare_exchange_strong(expected, kRemoving)) continue;
    if (kind == SlotKind::kPartFile || kind == SlotKind::kOutputFile) unlink(slot.path);
    else if (kind == SlotKind::kFolderTree) RemoveFolderTreeNow(slot.path);
    else rmdir(slot.path);
  }
}

}  // namespace

std::string PartFileName(const std::string& path) {
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".part%ld-%016" PRIx64, long(getpid()), store::RandomBits64());
  return path + suffix;
}

void ListPartFile(const std::string& part) { ListSlot(part, SlotKind::kPartFile); }

void UnlistPartFile(const std::string& part) { UnlistSlots(part.c_str(), {SlotKind::kPartFile}); }

void ListRunFolder(const std::string& folder) { ListSlot(folder, SlotKind::kFolderTree); }

void UnlistRunFolder(const std::string& folder) { UnlistSlots(folder.c_str(), {SlotKind::kFolderTree}); }

void BeginRunOutputs() { g_recording.store(true); }

void EndRunOutputs() {
  g_recording.store(false);
  UnlistSlots(nullptr, {SlotKind::kOutputFile, SlotKind::kFolder});  // kept: the run is done
}

void ListRunOutput(const std::string& path, bool folder) {
  if (g_recording.load()) ListSlot(path, folder ? SlotKind::kFolder : SlotKind::kOutputFile);
}

void RemovePartFilesOfProcess() {
  RemoveListed(SlotKind::kPartFile);
  RemoveListed(SlotKind::kOutputFile);
  RemoveListed(SlotKind::kFolderTree);
  // A folder made inside another the run made goes first; each pass removes
  // the folders that are empty by then.
  for (int pass = 0; pass < kTreeDepth; ++pass) {
    for (Slot& slot : g_slots)
      if (slot.state.load() == kListed && slot.kind == SlotKind::kFolder && rmdir(slot.path) == 0)
        slot.state.store(kRemoving);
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
