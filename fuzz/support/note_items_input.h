// The items of a note as the entry points that read stored items take them
// from their input: each its name up to a newline, a flags byte, the type
// word, a length word and that many bytes of value (cut where the input
// ends).
#pragma once
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_input.h"
#include "platform/item.h"
#include "platform/note.h"

namespace fuzzsupport {

inline uint16_t Word(InputReader& input) { return uint16_t(input.Byte() | input.Byte() << 8); }

// The item flags the bits of a byte name, lowest bit first.
inline uint16_t ItemFlagsOf(uint8_t byte) {
  constexpr uint16_t kFlagBits[] = {plat::ITEM_SIGN,      plat::ITEM_SEAL,  plat::ITEM_SUMMARY,
                                    plat::ITEM_READWRITERS, plat::ITEM_NAMES, plat::ITEM_PLACEHOLDER,
                                    plat::ITEM_PROTECTED, plat::ITEM_READERS};
  uint16_t flags = 0;
  for (size_t bit = 0; bit < std::size(kFlagBits); ++bit)
    if (byte & (1u << bit)) flags |= kFlagBits[bit];
  return flags;
}

// Appends the items the bytes hold; an item the note refuses is left out.
inline void AppendItems(plat::NOTEHANDLE note, std::vector<uint8_t> rest) {
  constexpr size_t kMaxNameLength = 64;
  while (!rest.empty()) {
    InputReader item(rest.data(), rest.size());
    const std::string name = item.Line().substr(0, kMaxNameLength);
    const uint16_t flags = ItemFlagsOf(item.Byte());
    const uint16_t type = Word(item);
    const uint16_t length = Word(item);
    std::vector<uint8_t> tail = item.Rest();
    const size_t taken = std::min<size_t>(length, tail.size());
    (void)plat::ItemAppend(note, flags, name.c_str(), uint16_t(name.size()), type, tail.data(), uint32_t(taken));
    rest.assign(tail.begin() + long(taken), tail.end());
  }
}

}  // namespace fuzzsupport
