// Item values as entries: the layouts are those of the platform's value
// types (a type word, then a list header and entries for the list types).
#include "json/value_lists.h"

#include <cstring>

#include "RAZAviZiredod.h"
#include "format/statuses.h"
#include "platform/types.h"
#include "session/session.h"

namespace {

// Splits a packed item value into a table of entries and writes such a table back as a packed
// value. UnpackValueList reads the type word and hands the bytes after it to a helper for that
// type, which checks counts and lengths against the room before it points entries there. Entries
// only point into the packed bytes, so those must stay in place while the list is used.
// FreeValueList gives back the table, and PackValueList needs just the type, count and entries of
// the record.
constexpr uint32_t kTypeWord = 2;
constexpr uint32_t kNumberEntry = 8;
constexpr uint32_t kTimeEntry = 8;
constexpr uint32_t kTimePair = 16;
constexpr uint32_t kNoteReference = 16;

uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void PutWord(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// A count of zero succeeds with no allocation, so entries is nullptr for an empty list as well as
// after a failure; only the result tells them apart.
bool TakeTable(RAZAviZiredod* session, valuelist_info* list, uint32_t count) {
  list->count = uint16_t(count);
  list->entries = nullptr;
  if (count == 0) return true;
  list->entries = static_cast<valuelist_entry*>(TARNO_ALLOC(session, uint32_t(count * sizeof(valuelist_entry)), 1));
  return list->entries != nullptr;
}

// Entries of one size after a header; false when the value is cut short.
bool FixedEntries(const uint8_t* body, uint32_t room, uint32_t first, uint32_t count, uint32_t size,
                  valuelist_entry* entries, uint32_t at) {
  // The sum is made in 64 bits so that it cannot wrap. Three entries of 8 bytes after a 4-byte
  // header need 28 bytes of room.
  if (uint64_t(first) + uint64_t(count) * size > room) return false;
  for (uint32_t i = 0; i < count; ++i) entries[at + i] = {body + first + i * size, uint16_t(size)};
  return true;
}

uint16_t ListType(uint16_t single) {
  return single == plat::TYPE_TEXT ? uint16_t(plat::TYPE_TEXT_LIST)
         : single == plat::TYPE_NUMBER ? uint16_t(plat::TYPE_NUMBER_RANGE)
                                       : uint16_t(plat::TYPE_TIME_RANGE);
}

// An entry's length is 16 bits: a longer single value is refused, not cut.
uint16_t UnpackSingle(RAZAviZiredod* session, uint16_t type, const uint8_t* body, uint32_t room,
                      valuelist_info* list) {
  if (room > 0xFFFF) return kStatusValueTooLarge;
  if (!TakeTable(session, list, 1)) return kStatusNoEntryTable;
  list->entries[0] = {body, uint16_t(room)};
  list->type = ListType(type);
  // A number of 8 bytes comes in as 10 with its type word and counts as 14, the size of a range
  // with its two count words. PackValueList still writes such a list of one as 10 bytes.
  list->total_length += type == plat::TYPE_TEXT ? 2 : 4;
  return 0;
}

uint16_t UnpackTextList(RAZAviZiredod* session, const uint8_t* body, uint32_t room, valuelist_info* list) {
  if (room < 2) return kStatusBadStructure;
  const uint32_t count = Word(body);
  const uint32_t table = 2 + count * 2;
  if (table > room) return kStatusBadStructure;
  if (!TakeTable(session, list, count)) return kStatusNoEntryTable;
  // With two texts of 3 and 4 bytes, the count and the two lengths take 6 bytes, so the texts
  // start at 6 and 9 and end at 13.
  uint32_t at = table;
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t n = Word(body + 2 + i * 2);
    if (at + n > room) return kStatusBadStructure;
    list->entries[i] = {body + at, n};
    at += n;
  }
  return 0;
}

uint16_t UnpackRange(RAZAviZiredod* session, uint16_t type, const uint8_t* body, uint32_t room,
                     valuelist_info* list) {
  if (room < 4) return kStatusBadStructure;
  const uint32_t singles = Word(body), pairs = type == plat::TYPE_TIME_RANGE ? Word(body + 2) : 0;
  const uint32_t entry = type == plat::TYPE_TIME_RANGE ? kTimeEntry : kNumberEntry;
  if (!TakeTable(session, list, singles + pairs)) return kStatusNoEntryTable;
  // Pairs follow the singles in the bytes and in the table: with 2 times and 1 pair, the pair
  // starts at 4 + 16 = 20 and becomes entries[2]. Its length of 16 is all that marks it as a pair
  // later.
  if (!FixedEntries(body, room, 4, singles, entry, list->entries, 0) ||
      !FixedEntries(body, room, 4 + singles * entry, pairs, kTimePair, list->entries, singles))
    return kStatusBadStructure;
  return 0;
}

uint32_t Append(uint8_t* out, uint32_t at, const void* data, uint32_t n) {
  // An empty entry may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (n) std::memcpy(out + at, data, n);
  return at + n;
}

}  // namespace

uint16_t UnpackValueList(RAZAviZiredod* session, const uint8_t* packed, uint32_t length, valuelist_info* list) {
  if (!session || !packed || !list || length < kTypeWord) return kStatusBadInput;
  *list = {};
  list->type = Word(packed);
  list->total_length = length;
  list->packed = packed;
  const uint8_t* body = packed + kTypeWord;
  const uint32_t room = length - kTypeWord;
  uint16_t status = 0;
  switch (list->type) {
    case plat::TYPE_TEXT: case plat::TYPE_NUMBER: case plat::TYPE_TIME:
      return UnpackSingle(session, list->type, body, room, list);
    case plat::TYPE_TEXT_LIST: status = UnpackTextList(session, body, room, list); break;
    case plat::TYPE_NOTEREF_LIST:
      if (room < 2) return kStatusBadStructure;
      if (!TakeTable(session, list, Word(body))) return kStatusNoEntryTable;
      status = FixedEntries(body, room, 2, list->count, kNoteReference, list->entries, 0) ? 0 : kStatusBadStructure;
      break;
    case plat::TYPE_NUMBER_RANGE: case plat::TYPE_TIME_RANGE:
      status = UnpackRange(session, list->type, body, room, list);
      break;
    default: return kStatusValueTypeNotListed;
  }
  // Only the table goes back. The count may stay above zero with entries null, so a caller must
  // look at the status before walking the list.
  if (status) FreeValueList(session, list, 0, 0);
  return status;
}

uint16_t PackValueList(RAZAviZiredod* session, const valuelist_info* list, uint8_t* destination, uint32_t* length) {
  (void)session;
  if (!list || !destination) return kStatusBadInput;
  uint8_t word[2];
  uint32_t at = 0;
  const valuelist_entry* e = list->entries;
  const uint16_t n = list->count;
  auto type = [&](uint16_t t) { PutWord(word, t); at = Append(destination, at, word, 2); };
  auto count = [&](uint16_t c) { PutWord(word, c); at = Append(destination, at, word, 2); };
  auto entries = [&](uint16_t from, uint16_t to) {
    for (uint16_t i = from; i < to; ++i) at = Append(destination, at, e[i].data, e[i].length);
  };
  switch (list->type) {
    case plat::TYPE_TEXT_LIST:
      // A list of one goes out as a plain text, and an empty one as the type word alone.
      if (n < 2) {
        type(plat::TYPE_TEXT);
        entries(0, n);
        break;
      }
      type(list->type);
      count(n);
      // All lengths come before the first text, because UnpackTextList works out where the texts
      // start from the count alone.
      for (uint16_t i = 0; i < n; ++i) count(e[i].length);
      entries(0, n);
      break;
    case plat::TYPE_NOTEREF_LIST:
      type(list->type);
      count(n);
      entries(0, n);
      break;
    case plat::TYPE_NUMBER_RANGE:
      if (n == 1) {
        type(plat::TYPE_NUMBER);
      } else {
        type(list->type);
        count(n);
        count(0);
      }
      entries(0, n);
      break;
    case plat::TYPE_TIME_RANGE: {
      // One pair alone stays a range, since a single time is 8 bytes and a pair is 16.
      if (n == 1 && e[0].length == kTimeEntry) {
        type(plat::TYPE_TIME);
        entries(0, 1);
        break;
      }
      uint16_t pairs = 0;
      for (uint16_t i = 0; i < n; ++i) pairs = uint16_t(pairs + (e[i].length == kTimePair ? 1 : 0));
      type(list->type);
      count(uint16_t(n - pairs));
      count(pairs);
      // Single times first, then the pairs, as the layout has them.
      for (uint16_t i = 0; i < n; ++i)
        if (e[i].length != kTimePair) at = Append(destination, at, e[i].data, e[i].length);
      for (uint16_t i = 0; i < n; ++i)
        if (e[i].length == kTimePair) at = Append(destination, at, e[i].data, e[i].length);
      break;
    }
    default:
      type(list->type);
      entries(0, n);
      break;
  }
  if (length) *length = at;
  return 0;
}

void FreeValueList(RAZAviZiredod* session, valuelist_info* list, int free_data, int clear) {
  if (!list) return;
  if (list->entries) TARNO_FREE(session, list->entries);
  list->entries = nullptr;
  if (free_data && list->packed) TARNO_FREE(session, const_cast<uint8_t*>(list->packed));
  if (free_data) list->packed = nullptr;
  // Clearing without free_data drops the pointer to the packed value but does not free it, so the
  // caller must hold its own.
  if (clear) *list = {};
}

uint16_t SetValueListText(RAZAviZiredod* session, const char* text, uint16_t length, valuelist_info* list) {
  if (!session || !list) return kStatusBadInput;
  *list = {};
  list->type = plat::TYPE_TEXT;
  // The text is not copied and has no type word in front, so it must outlive the list, and packed
  // cannot be given to UnpackValueList.
  list->packed = reinterpret_cast<const uint8_t*>(text);
  if (!TakeTable(session, list, 1)) return kStatusNoEntryTable;
  list->entries[0] = {list->packed, text ? length : uint16_t(0)};
  list->total_length = kTypeWord + list->entries[0].length;
  return 0;
}
