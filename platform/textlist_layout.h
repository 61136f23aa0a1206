// Byte layout helpers of text lists (not part of the API).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace plat::textlist {

uint16_t ReadWord(const char* p);
void WriteWord(char* p, uint16_t w);
size_t HeaderSize(bool with_type_word);  // type word (optional) and count
bool HasListType(const char* list, bool with_type_word);
uint16_t Count(const char* list, bool with_type_word);

}  // namespace plat::textlist
