// Readers of option strings and the small text searches they stand on.
#include "session/options.h"

#include <cstring>
#include <string_view>

#include "platform/charset.h"
#include "session/text_nocase.h"

namespace {

// Finds keys in option text, copies out their values and turns those into switches, flag bits or
// clamped numbers. One family of readers searches the whole string through FindKey on every call;
// the other looks keys up in the name and length arrays that SplitOptions fills once. Both cut
// values out with ValueText and share the same interpreting helpers, so a value means the same
// either way. The split entries point into the option string, which must therefore stay alive and
// unchanged while they are used. RemoveOption edits its string in place.
bool IsQuote(unsigned char c) { return c == '"' || c == '\'' || c == '|' || c == '~'; }

bool WordEqualsNoCase(const char* a, const char* b) { return CompareAsciiNoCase(a, b) == 0; }

// Which characters in front of a key occurrence make it not count.
enum class KeyBoundary { kValueReader, kRemover };

// The first occurrence of key in options that counts as a key.
const char* FindKey(const char* options, const char* key, KeyBoundary boundary) {
  // A rejected hit resumes the search one character later. For "Name=" in "FileName=a Name=b", the
  // hit after "File" is refused because a letter precedes it, and the one after the blank is
  // returned.
  for (const char* at = FindNoCase(options, key); at; at = FindNoCase(at + 1, key)) {
    // This has to come first: at the start of the string there is no character before the key to
    // look at.
    if (at == options) return at;
    const char before = at[-1];
    if (IsAsciiAlnum(before)) continue;
    // In "Title='Name=x'" the hit directly behind the apostrophe is the start of another key's
    // value, so readers pass over it.
    if (boundary == KeyBoundary::kValueReader && IsQuote(static_cast<unsigned char>(before))) continue;
    return at;
  }
  return nullptr;
}

// The value that begins at `value`: to its closing quote when it begins
// with one, else to the next blank.
std::string_view ValueText(const char* value) {
  const char* end;
  if (IsQuote(static_cast<unsigned char>(*value))) {
    const char quote = *value++;
    end = std::strchr(value, quote);
    // With no closing quote the value runs to the end of the string.
    if (!end) end = value + std::strlen(value);
  } else {
    end = std::strchr(value, ' ');
    if (!end) end = value + std::strlen(value);
  }
  return std::string_view(value, size_t(end - value));
}

// Copies the value that begins at `value` into destination, cut to maximum.
void CopyValue(const char* value, char* destination, uint16_t maximum) {
  const std::string_view text = ValueText(value);
  // A cut ends between two characters of the platform's set.
  const size_t length = plat::WholeCharacterLength(plat::CS_LMBCS, text, maximum);
  std::memcpy(destination, text.data(), length);
  // The terminator comes on top of the cut length, so the destination needs one byte more than
  // maximum.
  destination[length] = '\0';
}

// The text that follows the key entry, or null when no entry matches.
const char* FindPairEntry(const char* const* names, const uint16_t* lengths, uint16_t count,
                          const char* key) {
  if (!names || !lengths || !key || !*key) return nullptr;
  const size_t key_length = std::strlen(key);
  for (uint16_t i = 0; i < count; ++i) {
    // Stored lengths include the "=", so the key must be passed with it: "Name=" has length 5 and
    // cannot match an entry for "Names=". With duplicate names the first entry wins.
    if (lengths[i] == key_length && names[i] && EqualNoCase(names[i], key, key_length)) {
      return names[i] + key_length;
    }
  }
  return nullptr;
}

// Yes/No over a value already read: the default, turned off by "No" or on by "Yes".
int YesNoFromValue(const char* value, int default_value) {
  // Only the word opposite to the default changes the result. An empty or unknown value keeps it,
  // and so does "Yes" with a default of 5, which returns 5 rather than 1.
  if (!*value) return default_value;
  if (default_value && WordEqualsNoCase(value, "No")) return 0;
  if (!default_value && WordEqualsNoCase(value, "Yes")) return 1;
  return default_value;
}

uint32_t FlagFromValue(const char* value, uint32_t mask, uint32_t flags) {
  if (WordEqualsNoCase(value, "Yes")) return flags | mask;
  if (WordEqualsNoCase(value, "No")) return flags & ~mask;
  return flags;
}

// The leading decimal number of a value: an optional sign, then digits
// (none gives 0). A number above the width's largest reads as that largest;
// a negative one reads as the unsigned value of its bits in the width, as
// the readers compare numbers unsigned, so that -1 stands for the largest.
template <typename T>
T LeadingNumber(const char* value) {
  constexpr uint64_t kLargest = static_cast<T>(~T{0});
  bool negative = false;
  if (*value == '-' || *value == '+') negative = (*value++ == '-');
  uint64_t magnitude = 0;
  for (; IsAsciiDigit(static_cast<unsigned char>(*value)); ++value) {
    magnitude = magnitude * 10 + static_cast<uint64_t>(*value - '0');
    // Holding the magnitude at one above the largest keeps long digit runs from overflowing 64
    // bits. For 16 bits, "70000" is held at 65536 and then returned as 65535.
    if (magnitude > kLargest) magnitude = kLargest + 1;
  }
  if (negative) return static_cast<T>(0 - magnitude);
  return static_cast<T>(magnitude > kLargest ? kLargest : magnitude);
}

template <typename T>
T ClampNumber(const char* value, T minimum, T maximum) {
  const T number = LeadingNumber<T>(value);
  // Within 1 to 100, "-1" reads as the type's largest number and gives 100, while "0" or a text
  // without digits gives 1.
  if (number >= maximum) return maximum;
  if (number <= minimum) return minimum;
  return number;
}

}  // namespace

// Returns 1 whenever the key is found, even if its value is empty; on 0 the destination is left
// untouched.
int GetOptionValueN(const char* options, const char* key, char* destination, uint16_t maximum) {
  if (!options || !*options || !key || !*key || !destination) return 0;
  const char* at = FindKey(options, key, KeyBoundary::kValueReader);
  if (!at) return 0;
  CopyValue(at + std::strlen(key), destination, maximum);
  return 1;
}

int GetOptionValue(const char* options, const char* key, char* destination) {
  return GetOptionValueN(options, key, destination, kOptionValueMax);
}

bool GetOptionValueWhole(const char* options, const char* key, std::string* value) {
  // The value is emptied before options is read, so options must not point into this same string.
  value->clear();
  if (!options || !*options || !key || !*key) return false;
  const char* at = FindKey(options, key, KeyBoundary::kValueReader);
  if (!at) return false;
  value->assign(ValueText(at + std::strlen(key)));
  return true;
}

// A maximum of 10 is ample for "Yes" and "No"; a longer value is cut but still equals neither, so
// the default stands.
int GetOptionYesNo(const char* options, const char* key, char* scratch, int default_value) {
  if (!GetOptionValueN(options, key, scratch, 10)) return default_value;
  return YesNoFromValue(scratch, default_value);
}

uint32_t GetOptionFlag(const char* options, const char* key, char* scratch, uint32_t mask,
                       uint32_t flags) {
  if (!GetOptionValueN(options, key, scratch, 10)) return flags;
  return FlagFromValue(scratch, mask, flags);
}

uint32_t GetOptionNumber(const char* options, const char* key, char* scratch, uint32_t minimum,
                         uint32_t maximum, uint32_t default_value) {
  // A missing key and an empty value both give the default, which is returned as it is, without
  // clamping to the range.
  if (!GetOptionValueN(options, key, scratch, 20) || !*scratch) return default_value;
  return ClampNumber<uint32_t>(scratch, minimum, maximum);
}

uint16_t GetOptionShort(const char* options, const char* key, char* scratch, uint16_t minimum,
                        uint16_t maximum, uint16_t default_value) {
  if (!GetOptionValueN(options, key, scratch, 10) || !*scratch) return default_value;
  return ClampNumber<uint16_t>(scratch, minimum, maximum);
}

// Removes the first counting occurrence only. Text may be blanked or moved, so entries split from
// this string beforehand should not be used afterwards.
int RemoveOption(char* options, const char* key) {
  if (!options || !*options || !key || !*key) return 0;
  char* at = const_cast<char*>(FindKey(options, key, KeyBoundary::kRemover));
  if (!at) return 0;
  const size_t key_length = std::strlen(key);
  char* value = at + key_length;
  if (IsQuote(static_cast<unsigned char>(*value))) {
    char* close = std::strchr(value + 1, *value);
    char* blank_end = close ? close + 1 : value;
    std::memset(at, ' ', static_cast<size_t>(blank_end - at));
  } else if (*value == ' ' || *value == '\0') {
    // An empty value leaves just the key to blank; the text behind it stays in place.
    std::memset(at, ' ', key_length);
  } else {
    char* blank = std::strchr(value, ' ');
    if (!blank) {
      *at = '\0';
    } else {
      // The rest, terminator included, moves down over the entry: removing "B=" from "A=1 B=2 C=3"
      // leaves "A=1 C=3". The ranges overlap, hence memmove.
      std::memmove(at, blank + 1, std::strlen(blank + 1) + 1);
    }
  }
  size_t length = std::strlen(options);
  // Removing the last entry leaves the blank that parted it from the one before, which is trimmed
  // here along with any other trailing blanks and newlines.
  while (length > 0 && (options[length - 1] == ' ' || options[length - 1] == '\n')) {
    options[--length] = '\0';
  }
  return 1;
}

// From "A=1 Name='x y'" this makes two entries, with lengths 2 and 5. Quoted values are skipped
// whole, so key-like words inside them make no entries.
uint16_t SplitOptions(const char* options, const char** names, uint16_t* lengths,
                      uint16_t count) {
  if (!options || !*options || !names || !lengths || count == 0) return 0;
  uint16_t filled = 0;
  const char* p = options;
  while (*p) {
    if (!IsAsciiLetter(static_cast<unsigned char>(*p))) {
      ++p;
      continue;
    }
    const char* name = p;
    while (IsAsciiAlnum(static_cast<unsigned char>(*p))) ++p;
    if (*p != '=') continue;  // a lone word is skipped whole
    ++p;
    names[filled] = name;
    lengths[filled] = static_cast<uint16_t>(p - name);
    // Once the arrays are full, the rest of the string is ignored.
    if (++filled == count) return filled;
    if (IsQuote(static_cast<unsigned char>(*p))) {
      const char* close = std::strchr(p + 1, *p);
      if (!close) return filled;
      p = close + 1;
    } else {
      p += std::strcspn(p, " \n\r\t");
      // Stopping at the terminator keeps the step below from moving past the end of the string.
      if (!*p) return filled;
      ++p;
    }
  }
  return filled;
}

int GetPairValueN(const char* const* names, const uint16_t* lengths, uint16_t count,
                  const char* key, char* destination, uint16_t maximum) {
  const char* value = FindPairEntry(names, lengths, count, key);
  if (!value || !destination) return 0;
  CopyValue(value, destination, maximum);
  return 1;
}

int GetPairValue(const char* const* names, const uint16_t* lengths, uint16_t count,
                 const char* key, char* destination) {
  return GetPairValueN(names, lengths, count, key, destination, kOptionValueMax);
}

int GetPairYesNo(const char* const* names, const uint16_t* lengths, uint16_t count,
                 const char* key, char* scratch, int default_value) {
  if (!GetPairValueN(names, lengths, count, key, scratch, 10)) return default_value;
  return YesNoFromValue(scratch, default_value);
}

uint32_t GetPairFlag(const char* const* names, const uint16_t* lengths, uint16_t count,
                     const char* key, char* scratch, uint32_t mask, uint32_t flags) {
  if (!GetPairValueN(names, lengths, count, key, scratch, 10)) return flags;
  return FlagFromValue(scratch, mask, flags);
}

// Null words have different meanings: a null set_word stands for "Yes", while a null clear_word
// makes every value other than the set word, the empty one included, clear the mask. With flags 5
// and mask 4, "maybe" then gives 1; with a clear_word given, it leaves 5.
uint32_t GetPairFlagWords(const char* const* names, const uint16_t* lengths, uint16_t count,
                          const char* key, char* scratch, uint32_t mask, uint32_t flags,
                          const char* set_word, const char* clear_word) {
  if (!GetPairValueN(names, lengths, count, key, scratch, 60)) return flags;
  if (!*scratch) return clear_word ? flags : flags & ~mask;
  if (WordEqualsNoCase(scratch, set_word ? set_word : "Yes")) return flags | mask;
  if (!clear_word || WordEqualsNoCase(scratch, clear_word)) return flags & ~mask;
  return flags;
}

int HasPairName(const char* const* names, const uint16_t* lengths, uint16_t count,
                const char* key) {
  return FindPairEntry(names, lengths, count, key) ? 1 : 0;
}

int IsInCommaList(const char* list, uint16_t list_length, const char* word,
                  uint16_t word_length) {
  return IsInSeparatedList(list, list_length, word, word_length, ',');
}

// Items are compared whole, by exact bytes, and blanks are not trimmed: "A, B" does not contain
// "B". Neither text needs a terminator.
int IsInSeparatedList(const char* list, uint16_t list_length, const char* word, uint16_t word_length,
                      char separator) {
  if (!list || !word || list_length < word_length) return 0;
  // The loop ends once fewer bytes remain than the word has. For "CDE" in "AB,CDE", the first item
  // has the wrong length, start moves to 3, and the last item matches.
  for (uint16_t start = 0; start + word_length <= list_length;) {
    const char* next = static_cast<const char*>(std::memchr(list + start, separator, list_length - start));
    uint16_t end = next ? static_cast<uint16_t>(next - list) : list_length;
    if (end - start == word_length && std::memcmp(list + start, word, word_length) == 0) return 1;
    if (!next) break;
    start = static_cast<uint16_t>(end + 1);
  }
  return 0;
}

// A length of 0 means up to the terminator; otherwise the check ends at whichever comes first.
// Empty text passes as hexadecimal.
int IsHexText(const char* text, uint16_t length) {
  if (!text) return 0;
  for (uint16_t i = 0; length == 0 || i < length; ++i) {
    if (text[i] == '\0') break;
    if (!IsAsciiHexDigit(text[i])) return 0;
  }
  return 1;
}

// For "it's" the apostrophe is taken, so the double quote is returned. A null text gives the
// apostrophe.
char ChooseOptionQuote(const char* text, uint32_t length) {
  for (const char* q = "'\"|"; *q; ++q) {
    if (!text || !std::memchr(text, *q, length)) return *q;
  }
  return '~';
}
