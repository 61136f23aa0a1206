// Reading and building stored list values (internal). The data passed in
// starts after the type word.
//   text list:   u16 count, count x u16 lengths, then the texts
//   number list: u16 single count, u16 range count, doubles, then pairs
//   time list:   the same with 8-byte TIMEDATEs and 16-byte pairs
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace plat::store {

inline constexpr size_t kMaxListEntries = 0xFFFF;

// The entries of a text list; false when the data is cut short or malformed.
bool ParseTextList(const uint8_t* data, size_t len, std::vector<std::string_view>* entries);
// A text list (without type word); false when an entry or the count is too large.
bool BuildTextList(const std::vector<std::string_view>& entries, std::vector<uint8_t>* out);
// The text list of `len` bytes at data with the added entries behind its
// own: the bytes BuildTextList makes of all of them, copied straight from
// the list's (no entry is read out first), behind `lead` zero bytes left
// for the caller. `out` is set only when the growth is done.
enum class text_list_growth { kDone, kCorrupt, kTooLarge };
text_list_growth ExtendTextList(const uint8_t* data, size_t len, const std::vector<std::string_view>& added,
                                size_t lead, std::vector<uint8_t>* out);

// A number or time list: `entry_size` is 8 for both; `singles` and `ranges`
// point into data. False when cut short.
struct RangeList {
  uint16_t single_count = 0;
  uint16_t range_count = 0;
  const uint8_t* singles = nullptr;  // single_count x entry_size bytes
  const uint8_t* ranges = nullptr;   // range_count x 2 x entry_size bytes
};
bool ParseRangeList(const uint8_t* data, size_t len, size_t entry_size, RangeList* out);

}  // namespace plat::store
