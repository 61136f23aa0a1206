// Building text lists in memory handles.
#include <cstring>

#include "platform/memory.h"
#include "platform/status.h"
#include "platform/textlist.h"
#include "platform/textlist_layout.h"

namespace plat {

using namespace textlist;

[[nodiscard]] STATUS ListCreate(DHANDLE* handle, bool with_type_word) {
  if (handle == nullptr) return ERR_BAD_ARGUMENT;
  *handle = 0;
  DHANDLE h = 0;
  const STATUS status = MemAlloc(HeaderSize(with_type_word), &h);
  if (status != NOERROR) return status;
  char* p = static_cast<char*>(MemLock(h));
  // The caller's handle is still 0 here, so the new block must be freed or nobody could release
  // it.
  if (p == nullptr) {
    MemFree(h);
    return ERR_NO_MEMORY;
  }
  if (with_type_word) WriteWord(p, TYPE_TEXT_LIST);
  // The count is the last word of the header, at byte 0 without a type word and at byte 2 with
  // one.
  WriteWord(p + HeaderSize(with_type_word) - 2, 0);
  MemUnlock(h);
  *handle = h;
  return NOERROR;
}

[[nodiscard]] STATUS ListAppendEntry(DHANDLE handle, bool with_type_word, const char* text, uint16_t len) {
  if (text == nullptr && len != 0) return ERR_BAD_ARGUMENT;
  const size_t header = HeaderSize(with_type_word);
  const size_t size = MemSize(handle);
  char* p = static_cast<char*>(MemLock(handle));
  if (p == nullptr) return ERR_INVALID_HANDLE;
  size_t used = 0;
  uint16_t count = 0;
  if (size >= header && HasListType(p, with_type_word)) {
    count = Count(p, with_type_word);
    // ListSize trusts the count, so the table of lengths must fit the block first; otherwise used
    // stays 0 and the list is refused below.
    used = header + static_cast<size_t>(count) * 2 <= size ? ListSize(p, with_type_word) : 0;
  }
  MemUnlock(handle);
  if (used < header || used > size || count == 0xFFFF) return ERR_BAD_ARGUMENT;
  const size_t new_size = used + 2 + len;
  if (new_size > size) {
    const STATUS status = MemRealloc(handle, new_size);
    if (status != NOERROR) return status;
  }
  // The pointer is taken anew, since the one from before MemRealloc must not be used after it.
  p = static_cast<char*>(MemLock(handle));
  if (p == nullptr) return ERR_INVALID_HANDLE;
  const size_t lengths_end = header + static_cast<size_t>(count) * 2;
  // Opens two bytes for the new length; the ranges may overlap, hence memmove. Adding "c" to a
  // list of "ab" without a type word moves the text from byte 4 to 6, writes the length at 4 and
  // "c" at 8.
  std::memmove(p + lengths_end + 2, p + lengths_end, used - lengths_end);
  WriteWord(p + lengths_end, len);
  if (len > 0) std::memcpy(p + used + 2, text, len);
  WriteWord(p + header - 2, static_cast<uint16_t>(count + 1));
  MemUnlock(handle);
  return NOERROR;
}

}  // namespace plat
