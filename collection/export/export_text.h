// Small text helpers of the collection exports.
#pragma once
#include <cstdint>

#include "platform/types.h"

class KavelCollection;

// Raises the collection's ActOnText event for every used segment of the
// session's named cache; sets *sent to 1 when one was raised. 0.
uint16_t SendCacheToActOnText(KavelCollection* collection, const char* cache_name, int* sent);
// Escapes '"', '&', ''', '<' and '>' in place; the result ends before the
// capacity less 6.
void EscapeXMLString(char* text, uint16_t capacity);
// "%4d %02d:%02d:%02d.%02d" of the local time; 1, or 0 and an empty text.
int FormatLogTimeStamp(const plat::TIMEDATE* td, char* text);
// A list of universal note IDs (16-bit count, then the IDs) as hexadecimal
// texts separated by the separator ("," by default). The length.
uint16_t FormatUNIDList(const void* list, char* text, const char* separator);
