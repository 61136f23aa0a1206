// Values of view columns: their entries, and the byte strings they sort by.
#include <cstring>

#include "platform/collate.h"
#include "platform/timedate.h"
#include "platform/value_lists.h"
#include "platform/view_internal.h"

namespace plat::view {
namespace {

// Turns column values, stored as a type word followed by data, into byte strings that plain
// bytewise comparison puts in sort order. SplitValue breaks a list into single values, and
// ValueSortKey takes the first of them, writes a rank byte and then bytes that order values of
// that kind. The rank leads, so missing values and other types precede numbers, numbers precede
// times, and times precede texts.
enum : char { kRankNone = 0, kRankNumber = 1, kRankTime = 2, kRankText = 3 };

uint16_t TypeOf(const std::string& value) {
  return static_cast<uint16_t>(static_cast<uint8_t>(value[0]) | static_cast<uint8_t>(value[1]) << 8);
}

std::string WithType(uint16_t type, const void* data, size_t length) {
  std::string value(2 + length, '\0');
  value[0] = static_cast<char>(type & 0xFF);
  value[1] = static_cast<char>(type >> 8);
  if (length) std::memcpy(value.data() + 2, data, length);
  return value;
}

// The most significant byte goes first, so the first differing byte decides just as it would
// between the integers.
void AppendBigEndian(uint64_t bits, std::string* out) {
  for (int shift = 56; shift >= 0; shift -= 8) out->push_back(static_cast<char>(bits >> shift));
}

// A double as 8 bytes whose order is the numbers' order.
void AppendNumber(double number, std::string* out) {
  uint64_t bits;
  std::memcpy(&bits, &number, sizeof bits);
  // Setting the sign bit lifts positive numbers above negative ones, and inverting a negative
  // reverses the order of its magnitude. So 1.0 (0x3FF0...) becomes 0xBFF0..., while -1.0
  // (0xBFF0...) becomes 0x400F... and sorts lower.
  bits = (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
  AppendBigEndian(bits, out);
}

void AppendTime(const TIMEDATE& td, std::string* out) {
  int hundredths = 0;
  const int64_t seconds = TimeToUnix(&td, &hundredths);
  const int64_t ticks = seconds * 100 + hundredths;
  // Flipping the sign bit maps signed order to unsigned order: -1 becomes 0x7FFF... and 0 becomes
  // 0x8000..., so times before the epoch sort first.
  AppendBigEndian(static_cast<uint64_t>(ticks) ^ (uint64_t{1} << 63), out);
}

}  // namespace

std::vector<std::string> SplitValue(const std::string& value) {
  std::vector<std::string> out;
  if (value.size() < 2) return out;
  const uint16_t type = TypeOf(value);
  const auto* data = reinterpret_cast<const uint8_t*>(value.data()) + 2;
  const size_t length = value.size() - 2;
  switch (type) {
    case TYPE_TEXT_LIST: {
      std::vector<std::string_view> entries;
      if (store::ParseTextList(data, length, &entries))
        for (std::string_view e : entries) out.push_back(WithType(TYPE_TEXT, e.data(), e.size()));
      return out;
    }
    case TYPE_NUMBER_RANGE:
    case TYPE_TIME_RANGE: {
      store::RangeList list;
      if (!store::ParseRangeList(data, length, 8, &list)) return out;
      const uint16_t single = type == TYPE_NUMBER_RANGE ? TYPE_NUMBER : TYPE_TIME;
      for (uint16_t i = 0; i < list.single_count; ++i)
        out.push_back(WithType(single, list.singles + 8 * i, 8));
      for (uint16_t i = 0; i < list.range_count; ++i)  // a range sorts by its lower end
        out.push_back(WithType(single, list.ranges + 16 * i, 8));
      return out;
    }
    default:
      out.push_back(value);
      return out;
  }
}

std::string ValueSortKey(const std::string& value, uint16_t collate_flags) {
  std::vector<std::string> entries = SplitValue(value);
  std::string key;
  // Values too short for a type word, lists that do not parse and lists without entries end up
  // here.
  if (entries.empty()) {
    key.push_back(kRankNone);
    return key;
  }
  // Later entries of a list have no influence on the key.
  const std::string& first = entries.front();
  const uint16_t type = TypeOf(first);
  const char* data = first.data() + 2;
  const size_t length = first.size() - 2;
  if (type == TYPE_NUMBER && length >= 8) {
    double number;
    std::memcpy(&number, data, sizeof number);
    key.push_back(kRankNumber);
    AppendNumber(number, &key);
  } else if (type == TYPE_TIME && length >= 8) {
    TIMEDATE td;
    std::memcpy(&td, data, sizeof td);
    key.push_back(kRankTime);
    AppendTime(td, &key);
  } else if (type == TYPE_TEXT) {
    key.push_back(kRankText);
    key += CollateSortKey(data, static_cast<uint32_t>(length), collate_flags);
  } else {
    key.push_back(kRankNone);
  }
  return key;
}

}  // namespace plat::view
