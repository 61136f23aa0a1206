// Appending a number to a number-list item.
#include <cstring>

#include "platform/item.h"
#include "platform/memory.h"
#include "richtext/cdrecord/cdrecord.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "session/pool.h"
#include "format/statuses.h"
#include "session/value_entries.h"
#include "session/value_text.h"

namespace {

constexpr uint32_t kListBlockSize = 65342;
constexpr uint32_t kListHeaderSize = 4;
constexpr uint32_t kSummaryLimit = 32703;

constexpr uint32_t kEntrySize = sizeof(double);

// The numbers of a list kept in the block: `singles` numbers behind the
// list header, then `ranges` ranges (two numbers each).
struct numberlist_info {
  uint16_t singles;
  uint16_t ranges;
};

uint32_t ListBytes(uint32_t singles, uint32_t ranges) {
  return kListHeaderSize + (singles + 2 * ranges) * kEntrySize;
}

// The numbers the item holds, copied behind a list header into the block as
// they stand: its number, or the single numbers and the ranges of its list.
// An item of any other type holds none: the new list takes its place.
// 0; 1027 for a number or a number list cut short; 1095 when the list fills the block;
// 263 when the value cannot be read.
[[nodiscard]] plat::STATUS CopyOldNumbers(const plat::ItemRef& item, uint8_t* block, numberlist_info* list) {
  *list = {};
  const auto* value = static_cast<const uint8_t*>(plat::LockBlock(item.value));
  if (!value) return kStatusOutOfMemory;
  const uint8_t* data = value + 2;
  const uint32_t length = item.length >= 2 ? item.length - 2 : 0;
  plat::STATUS status = 0;
  if (item.type == plat::TYPE_NUMBER) {
    if (length < kEntrySize) {
      status = kStatusBadStructure;
    } else {
      std::memcpy(block + kListHeaderSize, data, kEntrySize);
      list->singles = 1;
    }
  } else if (item.type == plat::TYPE_NUMBER_RANGE) {
    rangelist_info stored{};
    if (!ReadRangeList(data, length, &stored)) {
      status = kStatusBadStructure;
    } else if (ListBytes(stored.single_count, stored.range_count) > kListBlockSize) {
      status = kStatusListFull;
    } else {
      std::memcpy(block + kListHeaderSize, stored.entries,
                  ListBytes(stored.single_count, stored.range_count) - kListHeaderSize);
      *list = {stored.single_count, stored.range_count};
    }
  }
  plat::UnlockBlock(item.value);
  return status;
}

bool HoldsNumber(const uint8_t* block, uint16_t count, double number) {
  for (uint16_t i = 0; i < count; ++i) {
    double old;
    std::memcpy(&old, block + kListHeaderSize + i * kEntrySize, sizeof old);
    if (old == number) return true;
  }
  return false;
}

// Adds the number behind the single numbers, moving the ranges along.
void AddSingle(uint8_t* block, numberlist_info* list, double number) {
  uint8_t* at = block + kListHeaderSize + list->singles * kEntrySize;
  std::memmove(at + kEntrySize, at, 2u * list->ranges * kEntrySize);
  std::memcpy(at, &number, sizeof number);
  ++list->singles;
  WriteWord(block, list->singles);
  WriteWord(block + 2, list->ranges);
}

}  // namespace

[[nodiscard]] plat::STATUS AppendNumberToItem(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* name,
                                double number, int allow_duplicates) {
  if (!note) return kStatusNoNoteHandle;
  if (!name) return kStatusNotFound;
  const uint16_t name_length = uint16_t(std::strlen(name));
  auto* block = static_cast<uint8_t*>(TARNO_ALLOC(session, kListBlockSize, 1));
  if (!block) return kStatusOutOfMemory;
  numberlist_info list{};
  plat::STATUS status = 0;
  plat::ItemRef item{};
  if (plat::ItemFind(note, name, name_length, &item) == 0)
    status = CopyOldNumbers(item, block, &list);
  if (status) {
    // the item stays as it was
  } else if (!allow_duplicates && HoldsNumber(block, list.singles, number)) {
    status = 0;
  } else if (list.singles >= kNumberListMax || ListBytes(list.singles + 1u, list.ranges) > kListBlockSize) {
    status = kStatusListFull;
  } else {
    AddSingle(block, &list, number);
    const uint32_t size = ListBytes(list.singles, list.ranges);
    status = plat::ItemReplace(note, size < kSummaryLimit ? plat::ITEM_SUMMARY : 0, name,
                               name_length, plat::TYPE_NUMBER_RANGE, block, size);
  }
  TARNO_FREE(session, block);
  return status;
}
