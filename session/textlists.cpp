// Joining text lists, with or without character-set conversion.
#include "session/textlists.h"

#include <cstring>

#include "platform/status.h"
#include "platform/textlist.h"

namespace {

// Joins the entries of a platform text list into one text, either in a caller's fixed buffer or in
// a growing string. For the buffer, JoinEntries does all the accounting and calls a writer for
// each entry, which copies or converts it. A writer returns its byte count or this negative value,
// which no count can equal; joining then stops after the last whole entry. Conversion falls back
// to the source bytes where the converter gives nothing usable.
constexpr int32_t kDoesNotFit = -1;

// The converter translates and charset_info measures characters; both are borrowed. Only a
// zero_mode from 1 to 4 has zero bytes replaced one by one.
struct Translation {
  plat::NlsInfo* converter;
  plat::NlsInfo* charset_info;
  uint16_t zero_mode;
};

// Joins the entries; write_entry(entry, length, out, room) puts one entry at
// out and returns its bytes, or kDoesNotFit. Room for the separator and the
// terminator is set aside before each entry.
template <typename WriteEntry>
uint16_t JoinEntries(const void* list, char* dest, const char* separator, size_t separator_len,
                     uint16_t size, WriteEntry write_entry, std::vector<uint16_t>* ends) {
  // Cleared before the early returns, so no ends from a previous call remain.
  if (ends) ends->clear();
  if (!dest || size == 0) return 0;
  dest[0] = '\0';
  if (!list) return 0;
  constexpr uint16_t kUnreadable = plat::ERR_CORRUPT_VALUE & 0x3FFF;
  const size_t list_size = plat::ListSize(list, false);
  // This result is a status in the place of a length; dest is the empty text then.
  if (list_size == 0) return kUnreadable;
  const uint16_t count = plat::ListEntryCount(list, false);
  // One reserve serves both needs, as the terminator finally overwrites the last separator. With
  // size 10, ";" and the entries "abc" and "de", the room is 9, then 5; the result is "abc;de",
  // length 6, with ends 3 and 6.
  const int32_t reserved = int32_t(separator_len ? separator_len : 1);
  int32_t written = 0;
  for (uint16_t i = 0; i < count; ++i) {
    const char* entry = nullptr;
    uint16_t entry_len = 0;
    if (!plat::ListGetEntry(list, list_size, false, i, &entry, &entry_len)) {
      dest[0] = '\0';
      if (ends) ends->clear();
      return kUnreadable;
    }
    const int32_t n = write_entry(entry, entry_len, dest + written, size - reserved - written);
    // A writer may have left part of the entry in dest, but written does not count it, so the
    // terminator cuts it off. Later entries are not tried, even shorter ones.
    if (n == kDoesNotFit) break;
    written += n;
    if (ends) ends->push_back(uint16_t(written));
    std::memcpy(dest + written, separator, separator_len);
    written += int32_t(separator_len);
  }
  // No entry fitted, or there was just one empty entry with its separator: the result is empty and
  // has no ends.
  if (written <= int32_t(separator_len)) {
    dest[0] = '\0';
    if (ends) ends->clear();
    return 0;
  }
  written -= int32_t(separator_len);
  dest[written] = '\0';
  return uint16_t(written);
}

int32_t CopyEntry(const char* entry, uint16_t length, char* out, int32_t room) {
  // Room can be negative when the separator is longer than the space left; the signed comparison
  // then refuses even an empty entry.
  if (room < length) return kDoesNotFit;
  std::memcpy(out, entry, length);
  return length;
}

// One character converted alone, with its own bytes when the converter has
// nothing better for it.
int32_t ConvertCharacter(const char* p, uint16_t length, char* out, int32_t room,
                         plat::NlsInfo* converter) {
  char piece[10];
  uint32_t produced = sizeof piece;
  const plat::STATUS status = plat::NlsTranslate(
      p, length, piece, &produced, plat::XLATE_SOURCE_IS_LMBCS | plat::XLATE_NO_NULL_TERMINATE,
      converter);
  // A result that starts with "?" counts as a failed conversion, so the source bytes are kept. A
  // real "?" comes out the same either way.
  if (status != 0 || produced == 0 || produced > 9 || piece[0] == '?') {
    return CopyEntry(p, length, out, room);
  }
  return CopyEntry(piece, uint16_t(produced), out, room);
}

const char* ZeroByteReplacement(uint16_t zero_mode) {
  switch (zero_mode) {
    case 1: return "\n";
    case 2: return "\r\n";
    case 3: return "";
    default: return " ";
  }
}

// An entry that holds zero bytes, character by character.
int32_t ConvertByCharacter(const char* entry, uint16_t length, char* out, int32_t room,
                           const Translation& t) {
  const char* zero = ZeroByteReplacement(t.zero_mode);
  int32_t written = 0;
  for (uint16_t at = 0; at < length;) {
    // Characters are measured in the source's own set (LMBCS).
    uint16_t bytes = plat::NlsCharBytes(t.charset_info, entry + at, length - at);
    // At least one byte is taken, so the loop always moves on; the next line keeps a character cut
    // off at the end within the entry.
    if (bytes == 0 || bytes > 5) bytes = 1;
    if (bytes > length - at) bytes = uint16_t(length - at);
    const int32_t n = entry[at] == '\0'
                          ? CopyEntry(zero, uint16_t(std::strlen(zero)), out + written, room - written)
                          : ConvertCharacter(entry + at, bytes, out + written, room - written,
                                             t.converter);
    if (n == kDoesNotFit) return kDoesNotFit;
    written += n;
    at = uint16_t(at + bytes);
  }
  return written;
}

// The converted entry must fit the room left: converted text can be longer
// than its source.
int32_t TranslateEntry(const char* entry, uint16_t length, char* out, int32_t room,
                       const Translation& t) {
  uint32_t measured = length;
  if (plat::NlsStringBytes(t.charset_info, entry, length, length, &measured) != 0) {
    measured = length;
  }
  // Also turns away negative room before it is cast to an unsigned capacity below.
  if (room < int32_t(measured)) return kDoesNotFit;
  if (t.zero_mode >= 1 && t.zero_mode <= 4 && std::memchr(entry, '\0', length)) {
    return ConvertByCharacter(entry, length, out, room, t);
  }
  // Goes in as the capacity and comes back as the number of bytes produced.
  uint32_t produced = uint32_t(room);
  const plat::STATUS status = plat::NlsTranslate(
      entry, length, out, &produced, plat::XLATE_SOURCE_IS_LMBCS | plat::XLATE_NO_NULL_TERMINATE,
      t.converter);
  if (status == plat::ERR_TRUNCATED) return kDoesNotFit;
  // An empty entry also comes here and copies nothing, which counts as a success.
  if (status != 0 || produced == 0) return CopyEntry(entry, length, out, room);
  return int32_t(produced);
}

// The entries copied as they are, joined.
uint16_t JoinCopiedEntries(const void* list, char* dest, const char* separator, uint16_t size,
                           std::vector<uint16_t>* ends) {
  if (!separator) separator = ";";
  // An empty separator counts as one byte, its own terminator, so the entries are divided by zero
  // bytes: "ab" and "c" give length 4.
  const size_t separator_len = *separator ? std::strlen(separator) : 1;
  return JoinEntries(
      list, dest, separator, separator_len, size,
      [](const char* entry, uint16_t length, char* out, int32_t room) { return CopyEntry(entry, length, out, room); },
      ends);
}

}  // namespace

uint16_t JoinTextList(const void* list, char* dest, const char* separator, uint16_t size) {
  return JoinCopiedEntries(list, dest, separator, size, nullptr);
}

// Here size is the list's own size in bytes, not a limit on the result.
std::string JoinedTextList(const void* list, size_t size, const char* separator) {
  struct joining {
    std::string text;
    const char* separator;
    bool first;
  } j{{}, separator ? separator : "", true};
  if (!list) return {};
  plat::ListVisitEntries(
      list, size, false,
      [](void* state, uint16_t, const char* text, uint16_t length) {
        auto* s = static_cast<joining*>(state);
        // The flag is needed because the first entry may be empty: an empty entry and "a" joined
        // with ";" give ";a".
        if (!s->first) s->text += s->separator;
        s->first = false;
        s->text.append(text, length);
      },
      &j);
  // A member of a local object is not moved implicitly, so without std::move the text would be
  // copied.
  return std::move(j.text);
}

uint16_t JoinTextListTranslatedEx(const void* list, char* dest, const char* separator,
                                  uint16_t size, plat::NlsInfo* converter,
                                  plat::NlsInfo* charset_info, uint16_t zero_mode,
                                  std::vector<uint16_t>* entry_ends) {
  // Without both character sets the entries are copied unconverted; zero_mode is not used, and the
  // separator follows the rules of JoinCopiedEntries.
  if (!converter || !charset_info) return JoinCopiedEntries(list, dest, separator, size, entry_ends);
  if (!separator) separator = "";
  const Translation t{converter, charset_info, zero_mode};
  // The separator's plain length is used, so an empty one puts nothing between entries, unlike in
  // JoinCopiedEntries.
  return JoinEntries(
      list, dest, separator, std::strlen(separator), size,
      [&t](const char* entry, uint16_t length, char* out, int32_t room) {
        return TranslateEntry(entry, length, out, room, t);
      },
      entry_ends);
}

uint16_t JoinTextListTranslated(const void* list, char* dest, const char* separator,
                                uint16_t size, plat::NlsInfo* converter,
                                plat::NlsInfo* charset_info) {
  // Mode 0 hands entries with zero bytes to the converter whole, and no entry ends are collected.
  return JoinTextListTranslatedEx(list, dest, separator, size, converter, charset_info, 0);
}
