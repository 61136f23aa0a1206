// Walking the records of every item of one name on a note.
#include <cstring>

#include "platform/composite.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"

namespace plat {
namespace {

[[nodiscard]] STATUS WalkItemValue(const ItemRef& ref, RecordCallback cb, void* ctx) {
  const char* value = static_cast<const char*>(LockBlock(ref.value));
  if (value == nullptr) return ERR_INVALID_HANDLE;
  uint16_t type = 0;
  // Stands for both a value too short to hold its type word and one of another type; only a
  // composite value replaces it.
  STATUS status = ERR_CORRUPT_VALUE;
  if (ref.length >= 2) {
    std::memcpy(&type, value, 2);
    // The type word is not part of the records, so a value of 10 bytes hands on 8.
    if (type == TYPE_COMPOSITE) status = CompositeEnumerate(value + 2, ref.length - 2, cb, ctx);
  }
  UnlockBlock(ref.value);
  return status;
}

}  // namespace

[[nodiscard]] STATUS CompositeEnumerateItems(NOTEHANDLE note, const char* name, RecordCallback cb, void* ctx) {
  if (name == nullptr || cb == nullptr) return ERR_BAD_ARGUMENT;
  const size_t len = std::strlen(name);
  // Item names are passed with a 16-bit length, so a longer one would be cut by the cast below.
  if (len > 0xFFFF) return ERR_BAD_ARGUMENT;
  const uint16_t name_len = static_cast<uint16_t>(len);
  ItemRef ref{};
  STATUS status = ItemFind(note, name, name_len, &ref);
  while (status == NOERROR) {
    status = WalkItemValue(ref, cb, ctx);
    if (status != NOERROR) return status;
    status = ItemFindNext(note, ref.item, name, name_len, &ref);
    // Running out of items after at least one was walked is the normal end; when the first search
    // finds none, that status goes to the caller.
    if (status == ERR_ITEM_NOT_FOUND) return NOERROR;
  }
  return status;
}

}  // namespace plat
