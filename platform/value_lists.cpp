/*
 * Reads and writes the byte layouts of stored lists, with 16-bit counts and lengths in
 * little-endian order. Text lists are checked by one walker, which both parsing and extending go
 * through, so a length that runs past the data is caught before its text is touched. Parsed
 * results are views and pointers into the caller's bytes, which must outlive them. The building
 * functions add up the exact size first and then fill a buffer of that size.
 */
#include "platform/value_lists.h"

#include <cstring>

namespace plat::store {
namespace {

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Only the low 16 bits are written, so callers check counts and lengths against 0xFFFF beforehand.
void PutWord(uint8_t* p, size_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

// Calls visit with each entry of a text list in turn; false when the data
// is cut short or malformed (bytes past the last entry are not read).
template <class Visit>
bool WalkTextList(const uint8_t* data, size_t len, Visit&& visit) {
  if (len < 2) return false;
  size_t count = Word(data);
  size_t offset = 2 + 2 * count;
  if (offset > len) return false;
  for (size_t i = 0; i < count; ++i) {
    size_t entry_len = Word(data + 2 + 2 * i);
    // offset never exceeds len here, so the subtraction cannot wrap. Entries before a bad one have
    // already been visited when this returns false.
    if (entry_len > len - offset) return false;
    visit(std::string_view(reinterpret_cast<const char*>(data + offset), entry_len));
    offset += entry_len;
  }
  return true;
}

}  // namespace

bool ParseTextList(const uint8_t* data, size_t len, std::vector<std::string_view>* entries) {
  entries->clear();
  // The count is used for reserving only once its length table is known to fit in the data.
  if (len >= 2 && 2 + 2 * size_t{Word(data)} <= len) entries->reserve(Word(data));
  return WalkTextList(data, len, [&](std::string_view entry) { entries->push_back(entry); });
}

text_list_growth ExtendTextList(const uint8_t* data, size_t len, const std::vector<std::string_view>& added,
                                size_t lead, std::vector<uint8_t>* out) {
  size_t texts = 0;
  if (!WalkTextList(data, len, [&](std::string_view entry) { texts += entry.size(); }))
    return text_list_growth::kCorrupt;
  const size_t count = Word(data);
  const size_t entries = count + added.size();
  if (entries > kMaxListEntries) return text_list_growth::kTooLarge;
  // Extending the list "ab" by "c" with a lead of 2 gives 2 + 2 + 4 + 2 = 10 bytes here, and 11
  // with the added text. The result is built apart and moved into out at the end, so data may
  // point into the old contents of out.
  size_t total = lead + 2 + 2 * entries + texts;
  for (std::string_view entry : added) {
    if (entry.size() > 0xFFFF) return text_list_growth::kTooLarge;
    total += entry.size();
  }
  std::vector<uint8_t> list(total, 0);
  uint8_t* at = list.data() + lead;
  PutWord(at, entries);
  std::memcpy(at + 2, data + 2, 2 * count);
  for (size_t i = 0; i < added.size(); ++i) PutWord(at + 2 + 2 * (count + i), added[i].size());
  at += 2 + 2 * entries;
  if (texts) std::memcpy(at, data + 2 + 2 * count, texts);
  at += texts;
  for (std::string_view entry : added) {
    if (!entry.empty()) std::memcpy(at, entry.data(), entry.size());
    at += entry.size();
  }
  *out = std::move(list);
  return text_list_growth::kDone;
}

bool BuildTextList(const std::vector<std::string_view>& entries, std::vector<uint8_t>* out) {
  if (entries.size() > kMaxListEntries) return false;
  size_t total = 2 + 2 * entries.size();
  for (std::string_view entry : entries) {
    if (entry.size() > 0xFFFF) return false;
    total += entry.size();
  }
  // This overwrites out before the texts are copied, so the entries must not point into it.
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
  // With 2 singles, 1 range and 8-byte entries this is 4 + 8 * (2 + 2) = 36 bytes, and the ranges
  // start 20 bytes into data.
  size_t needed = 4 + entry_size * (out->single_count + 2 * size_t{out->range_count});
  if (needed > len) return false;
  out->singles = data + 4;
  out->ranges = out->singles + entry_size * out->single_count;
  return true;
}

}  // namespace plat::store
