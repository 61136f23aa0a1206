// Text lists in memory, laid out as stored: optional type word (TYPE_TEXT_LIST),
// a 16-bit entry count, the 16-bit lengths of the entries, then the texts.
#pragma once
#include "platform/types.h"

namespace plat {

// A new empty list in a memory handle (MemFree releases it).
[[nodiscard]] STATUS ListCreate(DHANDLE* handle, bool with_type_word);
// Appends an entry; ERR_BAD_ARGUMENT when the list already holds 65,535
// entries or the handle does not hold a list laid out that way.
[[nodiscard]] STATUS ListAppendEntry(DHANDLE handle, bool with_type_word, const char* text, uint16_t len);
// The readers below take the list's first byte. With a type word, a word
// other than TYPE_TEXT_LIST makes the list malformed.
uint16_t ListEntryCount(const void* list, bool with_type_word);  // 0 when malformed
// Entry i of a list held in `size` bytes; false when out of range or malformed
// (entries running past `size`).
bool ListGetEntry(const void* list, size_t size, bool with_type_word, uint16_t index,
                  const char** text, uint16_t* len);
// Every entry in order, as ListGetEntry answers them one by one (an entry it
// would refuse is passed over), in one walk: visit(state, index, text, len).
void ListVisitEntries(const void* list, size_t size, bool with_type_word,
                      void (*visit)(void* state, uint16_t index, const char* text, uint16_t len), void* state);
// Bytes in use, 0 when malformed. It trusts the count and lengths: use it on
// lists built here, and ListGetEntry with a size on values read from outside.
size_t ListSize(const void* list, bool with_type_word);

}  // namespace plat
