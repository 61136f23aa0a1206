// Joining the entries of a text list (a 16-bit entry count, the 16-bit
// entry lengths, then the entries, no type word) into one text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/charset.h"

// Entries joined by the separator (";" when null; an empty separator puts a
// zero byte between entries), stopping before the first entry that does not
// fit `size` bytes with its separator. Returns the length, or the low 14 bits
// of the platform's status when an entry cannot be read.
uint16_t JoinTextList(const void* list, char* dest, const char* separator, uint16_t size);
// The entries of a list held in `size` bytes joined by the separator, whole;
// an entry that cannot be read is passed over.
std::string JoinedTextList(const void* list, size_t size, const char* separator);

// As JoinTextList with every entry converted from LMBCS by the converter
// (no default separator). Zero bytes inside an entry become, by zero_mode:
// 0 kept (the entry is converted whole), 1 LF, 2 CR LF, 3 nothing, 4 a blank.
// Without a converter or character-set information this is JoinTextList.
// With `entry_ends`, it gets where each entry written ends in dest (before
// its separator), in order; empty when the text is.
uint16_t JoinTextListTranslatedEx(const void* list, char* dest, const char* separator,
                                  uint16_t size, plat::NlsInfo* converter,
                                  plat::NlsInfo* charset_info, uint16_t zero_mode,
                                  std::vector<uint16_t>* entry_ends = nullptr);
uint16_t JoinTextListTranslated(const void* list, char* dest, const char* separator,
                                uint16_t size, plat::NlsInfo* converter,
                                plat::NlsInfo* charset_info);
