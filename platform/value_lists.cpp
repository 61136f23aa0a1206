#include "platform/value_lists.h"

#include <cstring>

namespace plat::store {
namespace {

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void PutWord(uint8_t* p, size_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

bool ParseTextList(const uint8_t* data, size_t len, std::vector<std::string_view>* entries) {
  entries->clear();
  if (len < 2) return false;
  size_t count = Word(data);
  size_t offset = 2 + 2 * count;
  if (offset > len) return false;
  entries->reserve(count);
  for (size_t i = 0; i < count; ++i) {
    size_t entry_len = Word(data + 2 + 2 * i);
    if (entry_len > len - offset) return false;
    entries->emplace_back(reinterpret_cast<const char*>(data + offset), entry_len);
    offset += entry_len;
  }
  return true;
}

bool BuildTextList(const std::vector<std::string_view>& entries, std::vector<uint8_t>* out) {
  if (entries.size() > kMaxListEntries) return false;
  size_t total = 2 + 2 * entries.size();
  for (std::string_view entry : entries) {
    if (entry.size() > 0xFFFF) return false;
    total += entry.size();
  }
  out->assign(total, 0);
  PutWord(out->data(), entries.size());
  size_t offset = 2 + 2 * entries.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    PutWord(out->data() + 2 + 2 * i, entries[i].size());
    if (!entries[i].empty()) std::memcpy(out->data() + offset, entries[i].data(), entries[i].size());
    offset += entries[i].size();
  }
  return true;
}

bool ParseRangeList(const uint8_t* data, size_t len, size_t entry_size, RangeList* out) {
  if (len < 4) return false;
  out->single_count = Word(data);
  out->range_count = Word(data + 2);
  size_t needed = 4 + entry_size * (out->single_count + 2 * size_t{out->range_count});
  if (needed > len) return false;
  out->singles = data + 4;
  out->ranges = out->singles + entry_size * out->single_count;
  return true;
}

}  // namespace plat::store
