// Reading text lists laid out as stored: [type word] count, lengths, texts.
#include "platform/textlist.h"

#include <cstring>

#include "platform/textlist_layout.h"

namespace plat {
namespace textlist {

// memcpy lets a list start at an odd address; the word is read in the machine's own byte order.
uint16_t ReadWord(const char* p) {
  uint16_t w = 0;
  std::memcpy(&w, p, 2);
  return w;
}

void WriteWord(char* p, uint16_t w) { std::memcpy(p, &w, 2); }

size_t HeaderSize(bool with_type_word) { return with_type_word ? 4 : 2; }

bool HasListType(const char* list, bool with_type_word) {
  return !with_type_word || ReadWord(list) == TYPE_TEXT_LIST;
}

// Takes no size, so the caller must know that the whole header is there.
uint16_t Count(const char* list, bool with_type_word) {
  return ReadWord(list + (with_type_word ? 2 : 0));
}

}  // namespace textlist

using namespace textlist;

uint16_t ListEntryCount(const void* list, bool with_type_word) {
  const char* p = static_cast<const char*>(list);
  if (p == nullptr || !HasListType(p, with_type_word)) return 0;
  return Count(p, with_type_word);
}

bool ListGetEntry(const void* list, size_t size, bool with_type_word, uint16_t index,
                  const char** text, uint16_t* len) {
  const char* p = static_cast<const char*>(list);
  const size_t header = HeaderSize(with_type_word);
  if (p == nullptr || size < header || !HasListType(p, with_type_word)) return false;
  const uint16_t count = Count(p, with_type_word);
  // The texts start after the table of lengths: two entries behind a type word put them at 4 + 2 *
  // 2 = 8.
  const size_t texts_at = header + static_cast<size_t>(count) * 2;
  // The table must lie inside the list before a length is read from it.
  if (index >= count || texts_at > size) return false;
  size_t offset = texts_at;
  // No offsets are stored, so an entry's place is the sum of the lengths before it.
  for (uint16_t i = 0; i < index; ++i) offset += ReadWord(p + header + i * 2);
  const uint16_t entry_len = ReadWord(p + header + index * 2);
  if (offset + entry_len > size) return false;
  // The text points into the list itself and has no terminator, so it is good only with its length
  // and while the list stays in place.
  if (text != nullptr) *text = p + offset;
  if (len != nullptr) *len = entry_len;
  return true;
}

void ListVisitEntries(const void* list, size_t size, bool with_type_word,
                      void (*visit)(void* state, uint16_t index, const char* text, uint16_t len), void* state) {
  const char* p = static_cast<const char*>(list);
  const size_t header = HeaderSize(with_type_word);
  if (p == nullptr || size < header || !HasListType(p, with_type_word)) return;
  const uint16_t count = Count(p, with_type_word);
  const size_t texts_at = header + static_cast<size_t>(count) * 2;
  if (texts_at > size) return;
  size_t offset = texts_at;
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t entry_len = ReadWord(p + header + i * 2);
    // The offset moves on past a refused entry too, so once one runs past the end, each later one
    // is refused as well.
    if (offset + entry_len <= size) visit(state, i, p + offset, entry_len);
    offset += entry_len;
  }
}

size_t ListSize(const void* list, bool with_type_word) {
  const char* p = static_cast<const char*>(list);
  if (p == nullptr || !HasListType(p, with_type_word)) return 0;
  const uint16_t count = Count(p, with_type_word);
  const size_t header = HeaderSize(with_type_word);
  // Entries "ab" and "c" without a type word take 2 + 4 + 3 = 9 bytes.
  size_t total = header + static_cast<size_t>(count) * 2;
  for (uint16_t i = 0; i < count; ++i) total += ReadWord(p + header + i * 2);
  return total;
}

}  // namespace plat
