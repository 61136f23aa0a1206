// Option strings: texts of key=value words such as "ImageHandling='DISK'".
// Keys are passed with their "=" ("Name="). Values that begin with a double
// quote, an apostrophe, a vertical bar or a tilde run to the next occurrence
// of that character; other values run to the next blank.
#pragma once
#include <cstdint>
#include <string>

#include "session/text_nocase.h"

inline constexpr uint16_t kOptionValueMax = 4095;  // GetOptionValue fills 4,096 bytes

// Readers over a whole string. The destination or scratch needs room for the
// maximum and a terminator (11 bytes for the Yes/No and flag readers, 21 for
// GetOptionNumber).
int GetOptionValueN(const char* options, const char* key, char* destination, uint16_t maximum);
int GetOptionValue(const char* options, const char* key, char* destination);
// The value whole, however long (the readers above cut it at their
// maximum); false, and the value empty, when the key is absent.
bool GetOptionValueWhole(const char* options, const char* key, std::string* value);
int GetOptionYesNo(const char* options, const char* key, char* scratch, int default_value);
uint32_t GetOptionFlag(const char* options, const char* key, char* scratch, uint32_t mask,
                       uint32_t flags);
uint32_t GetOptionNumber(const char* options, const char* key, char* scratch, uint32_t minimum,
                         uint32_t maximum, uint32_t default_value);
uint16_t GetOptionShort(const char* options, const char* key, char* scratch, uint16_t minimum,
                        uint16_t maximum, uint16_t default_value);
int RemoveOption(char* options, const char* key);

// A string split once into key entries (pointers into the string, lengths
// counting the name and its "="), for repeated look-ups.
uint16_t SplitOptions(const char* options, const char** names, uint16_t* lengths, uint16_t count);
int GetPairValueN(const char* const* names, const uint16_t* lengths, uint16_t count,
                  const char* key, char* destination, uint16_t maximum);
int GetPairValue(const char* const* names, const uint16_t* lengths, uint16_t count,
                 const char* key, char* destination);
int GetPairYesNo(const char* const* names, const uint16_t* lengths, uint16_t count,
                 const char* key, char* scratch, int default_value);
uint32_t GetPairFlag(const char* const* names, const uint16_t* lengths, uint16_t count,
                     const char* key, char* scratch, uint32_t mask, uint32_t flags);
// scratch needs 61 bytes.
uint32_t GetPairFlagWords(const char* const* names, const uint16_t* lengths, uint16_t count,
                          const char* key, char* scratch, uint32_t mask, uint32_t flags,
                          const char* set_word, const char* clear_word);
int HasPairName(const char* const* names, const uint16_t* lengths, uint16_t count,
                const char* key);

// Text searches (FindNoCase and FindWholeWord are in text_nocase.h).
int IsInCommaList(const char* list, uint16_t list_length, const char* word, uint16_t word_length);
// The same with the items parted by `separator` (a zero byte parts nothing:
// the whole list is one item).
int IsInSeparatedList(const char* list, uint16_t list_length, const char* word, uint16_t word_length,
                      char separator);
int IsHexText(const char* text, uint16_t length);

// The quote to put around a text written as an option value: the first of
// the apostrophe, the double quote and the vertical bar that its first
// `length` bytes lack, else the tilde.
char ChooseOptionQuote(const char* text, uint32_t length);
