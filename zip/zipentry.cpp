// One entry of a ZIP package and the data it holds.
#include <cstring>

#include <minizip/unzip.h>

#include "session/session.h"
#include "zip/zip.h"

// Holds one entry's name and bytes, both from the owner's pool, so the owner must outlive the
// entry. Data arrives as a copy through SetData, or by GrowData, the caller setting length, then
// ReadData.
zipentry::zipentry(RAZAviZiredod* session, const char* entry_name)
    : owner(session),
      name(entry_name ? KavelAllocateString(session, __LINE__, __FILE__, entry_name, 0) : nullptr),
      length(0),
      allocated(0),
      sequence(0),
      flags(0),
      cursor(nullptr),
      data(nullptr),
      next(nullptr),
      prev(nullptr) {}

zipentry::~zipentry() {
  if (data) FreeData();
  if (name) TARNO_FREE(owner, name);
}

void* zipentry::GetData(const zipentry* entry) { return entry ? entry->data : nullptr; }

void zipentry::FreeData() {
  if (data) TARNO_FREE(owner, data);
  data = nullptr;
  cursor = nullptr;
  length = 0;
  allocated = 0;
}

void zipentry::SetData(const void* bytes, uint32_t count) {
  // Data already held is kept; UINT32_MAX is refused because count + 1 would wrap to 0.
  if (data || !bytes || count == UINT32_MAX) return;
  auto* copy = static_cast<uint8_t*>(TARNO_ALLOC(owner, count + 1, 0));
  if (!copy) return;
  std::memcpy(copy, bytes, count);
  copy[count] = 0;
  data = copy;
  cursor = copy;
  length = count;
}

uint32_t zipentry::GrowData(uint32_t count) {
  if (count == 0 || count > UINT32_MAX - allocated) return 0;
  const uint32_t grown = allocated + count;
  auto* bigger = static_cast<uint8_t*>(TARNO_ALLOC(owner, grown, 1));
  if (!bigger) return 0;
  if (data) {
    std::memcpy(bigger, data, allocated);
    TARNO_FREE(owner, data);
  }
  data = bigger;
  // Must come before allocated changes: growing 100 bytes by 50 puts the cursor at 100, where the
  // new room starts.
  cursor = bigger + allocated;
  allocated = grown;
  return grown;
}

int zipentry::ReadData(void* reader) {
  // Length 0 gives 0 without touching the reader; minizip's negative error codes pass through to
  // the caller.
  const int count = length ? unzReadCurrentFile(reader, data, length) : 0;
  cursor = data;
  return count;
}
