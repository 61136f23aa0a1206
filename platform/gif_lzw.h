// The variable-length LZW stream of a GIF image (internal).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::picture {

// Appends the compressed pixels, packed in sub-blocks of at most 254 bytes,
// and the zero-length block that ends them. `min_code_size` is the code size
// the image descriptor names (2 to 8); the codes start one bit wider. The
// table is cleared when it holds 4,096 codes, and probed by open addressing
// over 5,003 slots: the same choices give the same bytes as the GIF writers
// that share this scheme.
void AppendLzwBlocks(const uint8_t* pixels, size_t count, int min_code_size, std::vector<uint8_t>* out);

}  // namespace plat::picture
