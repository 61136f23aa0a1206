// Small operations shared across the library.
#include "session/small_services.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/messages.h"
#include "session/pool.h"
#include "session/statuses.h"

namespace {

// Frees and extends chains of record nodes linked through prev and next, makes folders level by
// level, and searches arrays and texts. AppendRecordNodeCopy moves the caller's position to the
// node it made, so repeated calls keep the records in order. CreateDirectoryPath builds on
// EnsureDirectory, which accepts a folder that is there already, so a half-made path can be
// completed by a later call.
constexpr size_t kMaxDirectoryPath = 256;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// True when the folder exists or could be made; errno_out gets the failure.
bool EnsureDirectory(const std::string& path, int* error_out) {
  if (IsDirectory(path)) return true;
  // Another process may make the folder between the check and mkdir, so EEXIST counts as success,
  // but only if the name is a directory and not a file.
  if (mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(path))) return true;
  *error_out = errno;
  return false;
}

}  // namespace

// Both neighbours are joined before the node goes. A list head that points to the node is not
// updated here, so its holder must take the returned successor.
cdrecord_info* FreeRecordNode(RAZAviZiredod* session, cdrecord_info* node) {
  if (!node) return nullptr;
  cdrecord_info* next = node->next;
  if (node->prev) node->prev->next = node->next;
  if (node->next) node->next->prev = node->prev;
  ReleaseSideBlock(session, node);
  ReleaseNodeData(session, node);
  DeleteRecordNode(node);
  return next;
}

plat::STATUS FreeRecordList(RAZAviZiredod* session, rtbody_info* list) {
  if (!list) return 0;
  // The buffers below are freed whatever this status is; the list object itself stays with the
  // caller.
  plat::STATUS status = FreeRecordNodes(session, list);
  if (list->data_start) {
    TARNO_FREE(session, list->data_start);
    list->data_start = nullptr;
  }
  if (list->data_) {
    TARNO_FREE(session, list->data_);
    list->data_ = nullptr;
  }
  return status;
}

void FreeChunkDefinitions(chunkdef_info* first) {
  while (first) {
    chunkdef_info* next = first->next;
    delete[] first->qualifier_text;
    delete first;
    first = next;
  }
}

int ArrayContainsWord(const uint16_t* array, uint16_t count, uint16_t value) {
  if (!array) return 0;
  for (uint16_t i = 0; i < count; ++i) {
    if (array[i] == value) return 1;
  }
  return 0;
}

plat::STATUS AppendRecordNodeCopy(const void* bytes, uint16_t signature, uint32_t length,
                                  cdrecord_info** position) {
  // An odd length gets one byte of padding: 7 reserves 8, 8 stays 8. record_length keeps the
  // unpadded 7.
  const uint32_t buffer_length = length + (length & 1);
  cdrecord_info* node = NewRecordNode(buffer_length);
  if (!node) {
    LogOutOfMemory(__LINE__, __FILE__);
    return kStatusOutOfMemory;
  }
  // The data area lies directly behind the node in the same block, so it is not freed on its own.
  node->data = reinterpret_cast<uint8_t*>(node + 1);
  if (bytes && length) std::memcpy(node->data, bytes, length);
  node->record_type = signature;
  node->record_length = length;
  if (*position) LinkRecordNodeAfter(*position, node);
  *position = node;
  return 0;
}

int CreateDirectoryPath(const char* path) {
  if (!path || !*path) return 0;
  std::string full(path);
  for (char& c : full) {
    if (c == '\\') c = '/';
  }
  int error = 0;
  if (EnsureDirectory(full, &error)) return 1;
  // Checked only after the direct attempt, so a longer path still succeeds when it exists or lacks
  // just its last folder.
  if (full.size() > kMaxDirectoryPath) {
    LogText(0, "Failed to create directory '%s' as it exceeded length allowed", path);
    return 0;
  }
  for (size_t i = 0; i < full.size(); ++i) {
    if (!IsSeparator(full[i])) continue;
    // The root of an absolute path stands for itself; an empty prefix
    // anywhere else (a network share) cannot be made.
    if (i == 0 && !(full.size() > 1 && IsSeparator(full[1]))) continue;
    // For "a/b/c" the loop makes "a" and then "a/b"; the last level has no separator after it and
    // is made below the loop.
    std::string prefix = full.substr(0, i);
    if (!EnsureDirectory(prefix, &error)) {
      LogText(0, "Failed to create directory '%s' with error code %d", prefix.c_str(), error);
      return 0;
    }
  }
  if (!EnsureDirectory(full, &error)) {
    LogText(0, "Directory '%s' inaccessible", path);
    return 0;
  }
  return 1;
}

// Takes the first candidate that does not occur in the text: it's gives the double quote. Null
// text gives the single quote.
char ChooseOptionQuote(const char* text, uint32_t length) {
  const char* candidates = "'\"|";
  for (const char* q = candidates; *q; ++q) {
    if (!text || !std::memchr(text, *q, length)) return *q;
  }
  return '~';
}
