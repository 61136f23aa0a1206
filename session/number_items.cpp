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

// The numbers the item holds, copied behind a list header into the block:
// its number, or the single numbers of its list. An item of any other type
// holds none: the new list takes its place. False when the value cannot be
// read.
bool CopyOldNumbers(const plat::ItemRef& item, uint8_t* block, uint16_t* count) {
  *count = 0;
  const auto* value = static_cast<const uint8_t*>(plat::LockBlock(item.value));
  if (!value) return false;
  const uint8_t* data = value + 2;
  const uint32_t length = item.length >= 2 ? item.length - 2 : 0;
  if (item.type == plat::TYPE_NUMBER && length >= sizeof(double)) {
    std::memcpy(block + kListHeaderSize, data, sizeof(double));
    *count = 1;
  } else if (item.type == plat::TYPE_NUMBER_RANGE) {
    rangelist_info list{};
    if (ReadRangeList(data, length, &list)) {
      const uint16_t kept = list.single_count < kNumberListMax ? list.single_count : kNumberListMax;
      std::memcpy(block + kListHeaderSize, list.entries, kept * sizeof(double));
      *count = kept;
    }
  }
  plat::UnlockBlock(item.value);
  return true;
}

bool HoldsNumber(const uint8_t* block, uint16_t count, double number) {
  for (uint16_t i = 0; i < count; ++i) {
    double old;
    std::memcpy(&old, block + kListHeaderSize + i * sizeof(double), sizeof old);
    if (old == number) return true;
  }
  return false;
}

}  // namespace

[[nodiscard]] plat::STATUS AppendNumberToItem(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* name,
                                double number, int allow_duplicates) {
  if (!note) return kStatusNoNoteHandle;
  if (!name) return kStatusNotFound;
  const uint16_t name_length = uint16_t(std::strlen(name));
  auto* block = static_cast<uint8_t*>(TARNO_ALLOC(session, kListBlockSize, 1));
  if (!block) return kStatusOutOfMemory;
  uint16_t count = 0;
  plat::STATUS status = 0;
  plat::ItemRef item{};
  if (plat::ItemFind(note, name, name_length, &item) == 0 && !CopyOldNumbers(item, block, &count))
    status = kStatusOutOfMemory;
  else if (!allow_duplicates && HoldsNumber(block, count, number))
    status = 0;
  else if (count >= kNumberListMax)
    status = kStatusListFull;
  else {
    std::memcpy(block + kListHeaderSize + count * sizeof(double), &number, sizeof number);
    ++count;
    WriteWord(block, count);
    WriteWord(block + 2, 0);
    const uint32_t size = kListHeaderSize + count * uint32_t(sizeof(double));
    status = plat::ItemReplace(note, size < kSummaryLimit ? plat::ITEM_SUMMARY : 0, name,
                               name_length, plat::TYPE_NUMBER_RANGE, block, size);
  }
  TARNO_FREE(session, block);
  return status;
}
