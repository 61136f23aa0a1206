// Fuzz entry point of stored item values split into entries and packed
// again: the input is a packed value (type word first), in a block of
// exactly its size. A value that splits has every entry inside its bytes,
// and packs again into a block of the length it answered. Any status is
// fine; a crash, a read outside the value or a write outside the block is
// not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "json/value_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFF) return 0;
  RAZAviZiredod session;
  const fuzzsupport::ExactBytes packed(data, size);
  valuelist_info list{};
  if (UnpackValueList(&session, packed.get(), uint32_t(size), &list) != 0) return 0;
  for (uint16_t i = 0; i < list.count; ++i) {
    const valuelist_entry& entry = list.entries[i];
    if (entry.data < packed.get() || entry.data + entry.length > packed.get() + size) std::abort();
  }
  const std::unique_ptr<uint8_t[]> destination(new uint8_t[list.total_length ? list.total_length : 1]);
  uint32_t written = 0;
  if (PackValueList(&session, &list, destination.get(), &written) == 0 && written > list.total_length) std::abort();
  FreeValueList(&session, &list, 0, 1);
  return 0;
}
