// ID tables: a memory handle holding a header and the note IDs in ascending
// order.
#include "platform/idtable.h"

#include <algorithm>
#include <cstring>

#include "platform/memory.h"
#include "platform/status.h"

namespace plat {
namespace {

constexpr uint32_t kMagic = 0x42544449;  // "IDTB"
constexpr uint32_t kFirstCapacity = 16;

// The IDs follow this header directly. Capacity is not stored: Locked works it out from the size
// of the memory block. The scan position lives in the table, so two scans of one table at a time
// disturb each other.
struct Header {
  uint32_t magic;
  uint32_t count;
  uint32_t scan_valid;  // a scan has returned scan_last
  NOTEID scan_last;
};

// A locked table; unlocks when it goes out of scope.
class Locked {
 public:
  // A handle that is null, cannot be locked or does not hold a sound table leaves header_ null, so
  // callers must test valid() before anything else.
  explicit Locked(DHANDLE handle) : handle_(handle) {
    void* p = handle ? MemLock(handle) : nullptr;
    if (p == nullptr) return;
    const size_t size = MemSize(handle);
    auto* header = static_cast<Header*>(p);
    // The size is tested before the header fields are read. The count is compared by division, so
    // a huge count cannot overflow a multiplication and pass.
    if (size < sizeof(Header) || header->magic != kMagic ||
        header->count > (size - sizeof(Header)) / sizeof(NOTEID)) {
      MemUnlock(handle);
      return;
    }
    header_ = header;
    capacity_ = static_cast<uint32_t>((size - sizeof(Header)) / sizeof(NOTEID));
  }
  ~Locked() {
    // A refused block was already unlocked in the constructor and left header_ null, so each lock
    // is undone once.
    if (header_ != nullptr) MemUnlock(handle_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

  bool valid() const { return header_ != nullptr; }
  Header* header() { return header_; }
  NOTEID* begin() { return reinterpret_cast<NOTEID*>(header_ + 1); }
  NOTEID* end() { return begin() + header_->count; }
  uint32_t capacity() const { return capacity_; }

 private:
  DHANDLE handle_;
  Header* header_ = nullptr;
  uint32_t capacity_ = 0;
};

// Capacity 16 becomes 32, then 64. IdInsert calls this with its lock released, as the block may
// move.
[[nodiscard]] STATUS Grow(DHANDLE table, uint32_t capacity) {
  const size_t doubled = static_cast<size_t>(capacity) * 2;
  return MemRealloc(table, sizeof(Header) + doubled * sizeof(NOTEID));
}

}  // namespace

[[nodiscard]] STATUS IdCreate(DHANDLE* table) {
  if (table == nullptr) return ERR_BAD_ARGUMENT;
  *table = 0;
  DHANDLE h = 0;
  const STATUS status = MemAlloc(sizeof(Header) + kFirstCapacity * sizeof(NOTEID), &h);
  if (status != NOERROR) return status;
  auto* header = static_cast<Header*>(MemLock(h));
  if (header == nullptr) {
    MemFree(h);
    return ERR_NO_MEMORY;
  }
  header->magic = kMagic;
  header->count = 0;
  header->scan_valid = 0;
  header->scan_last = 0;
  MemUnlock(h);
  *table = h;
  return NOERROR;
}

[[nodiscard]] STATUS IdInsert(DHANDLE table, NOTEID id, bool* inserted) {
  if (inserted != nullptr) *inserted = false;
  uint32_t capacity = 0;
  {
    Locked t(table);
    if (!t.valid()) return ERR_INVALID_HANDLE;
    // The first ID not below the new one is either the duplicate or the place to insert, which
    // keeps the table ascending and free of duplicates.
    NOTEID* at = std::lower_bound(t.begin(), t.end(), id);
    if (at != t.end() && *at == id) return NOERROR;
    if (t.header()->count < t.capacity()) {
      // Inserting 30 into 10, 20, 40 finds at on 40 and moves that one ID up.
      std::memmove(at + 1, at, static_cast<size_t>(t.end() - at) * sizeof(NOTEID));
      *at = id;
      ++t.header()->count;
      if (inserted != nullptr) *inserted = true;
      return NOERROR;
    }
    capacity = t.capacity();
  }
  const STATUS status = Grow(table, capacity);
  if (status != NOERROR) return status;
  // The earlier pointers are stale after growing, so the search starts over. A table from IdCreate
  // now has room, so the second pass does not grow again.
  return IdInsert(table, id, inserted);
}

[[nodiscard]] STATUS IdDeleteEntry(DHANDLE table, NOTEID id, bool* deleted) {
  if (deleted != nullptr) *deleted = false;
  Locked t(table);
  if (!t.valid()) return ERR_INVALID_HANDLE;
  NOTEID* at = std::lower_bound(t.begin(), t.end(), id);
  if (at == t.end() || *at != id) return NOERROR;
  // Deleting 20 from 10, 20, 30 moves one ID down. The memory block keeps its size for later
  // inserts.
  std::memmove(at, at + 1, static_cast<size_t>(t.end() - at - 1) * sizeof(NOTEID));
  --t.header()->count;
  if (deleted != nullptr) *deleted = true;
  return NOERROR;
}

// A bad handle reads as an absent ID.
bool IdIsPresent(DHANDLE table, NOTEID id) {
  Locked t(table);
  return t.valid() && std::binary_search(t.begin(), t.end(), id);
}

uint32_t IdEntries(DHANDLE table) {
  Locked t(table);
  return t.valid() ? t.header()->count : 0;
}

bool IdScan(DHANDLE table, bool first, NOTEID* id) {
  Locked t(table);
  if (!t.valid() || id == nullptr) return false;
  Header* h = t.header();
  NOTEID* next = t.begin();
  if (!first) {
    if (!h->scan_valid) return false;
    // The scan goes on by value, not by index, so the table may change between calls. If 20 was
    // returned and then deleted from 10, 20, 30, the next is still 30; an ID inserted below 20 is
    // not visited.
    next = std::upper_bound(t.begin(), t.end(), h->scan_last);
  }
  if (next == t.end()) {
    // Once the end is reached, further calls with first=false return false until a scan is started
    // again.
    h->scan_valid = 0;
    return false;
  }
  *id = *next;
  h->scan_last = *next;
  h->scan_valid = 1;
  return true;
}

STATUS IdDestroy(DHANDLE table) {
  {
    Locked t(table);
    if (!t.valid()) return ERR_INVALID_HANDLE;
    // Clearing the magic lets Locked refuse the old contents if the block is reached again. The
    // inner scope then unlocks it before MemFree.
    t.header()->magic = 0;
  }
  return MemFree(table);
}

}  // namespace plat
