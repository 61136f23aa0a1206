// The size of an array on the parser's heap.
#pragma once
#include <cstdint>

// The bytes of `count` items of `item_size` bytes each, as the parser's
// memory routines take them. An array larger than a 32-bit size can tell is
// more than the parser's memory holds: the fatal-error path ("Out of
// memory!"), never a block of the size cut to 32 bits.
uint32_t HtmlArrayBytes(uint64_t count, uint64_t item_size);
