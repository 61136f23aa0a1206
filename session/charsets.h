// Character-set names and numbers, and translation between the platform's
// multibyte set (LMBCS) and the sets that text leaves or enters the library in.
#pragma once
#include <cstdint>
#include <string>
#include "platform/charset.h"

class RAZAviZiredod;

// Number of a character-set name or alias (any case), e.g. "UTF-8" 171,
// "latin1" 32; a name in no row that holds "1252", "1251" or "1250" gives 82,
// 81 or 80; otherwise (and for a null or empty name) default_id.
uint16_t CharsetNameToID(const char* name, uint16_t default_id);

// Passing this as the source length converts the whole terminated text.
inline constexpr uint16_t kWholeText = 0xFFFF;

// LMBCS text into the character set, at most size - 1 bytes, terminated;
// returns the output length. An unknown set or a failed conversion copies
// the text unchanged (cut to size - 1).
uint16_t TranslateFromLMBCS(RAZAviZiredod* session, const char* text, uint16_t length,
                            char* dest, uint16_t size, uint16_t charset);
// Text in the character set into LMBCS, the same way round.
uint16_t TranslateToLMBCS(void* unused, const char* text, uint16_t length, char* dest,
                          uint16_t size, uint16_t charset);

// The text, in the platform's multibyte set, cut to its first `characters`
// characters (never inside one; they may take more bytes than characters).
std::string FirstCharacters(std::string text, uint32_t characters);

// The process's own character-set information that measurements use: the
// one the session's state block holds, else the platform's.
plat::NlsInfo* ProcessCharsetInfo(RAZAviZiredod* session);
