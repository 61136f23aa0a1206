// Text lists in memory, laid out as stored: optional type word (TYPE_TEXT_LIST),
// a 16-bit entry count, the 16-bit lengths of the entries, then the texts.
#pragma once
#include "platform/types.h"

namespace plat {

STATUS ListCreate(DHANDLE* handle, bool with_type_word);
STATUS ListAppendEntry(DHANDLE handle, bool with_type_word, const char* text, uint16_t len);
uint16_t ListEntryCount(const void* list, bool with_type_word);
// Entry i of a list held in `size` bytes; false when out of range or malformed.
bool ListGetEntry(const void* list, size_t size, bool with_type_word, uint16_t index,
                  const char** text, uint16_t* len);
size_t ListSize(const void* list, bool with_type_word);  // bytes in use, 0 when malformed

}  // namespace plat
