// An item's text cut to a length at a character boundary of the platform's
// set, where the platform's own reader cuts at a byte.
#include <string>

#include "platform/charset.h"
#include "platform/item.h"
#include "session/value_text.h"

namespace {

// Room beyond the limit for the rest of the character the limit falls in.
constexpr uint32_t kLongestCharacter = 4;
// The first room of a whole read: most items fit it at once.
constexpr uint32_t kFirstRoom = 4096;

}  // namespace

std::string ItemTextWhole(plat::NOTEHANDLE note, const char* name, uint32_t limit, const char* separator) {
  std::string text(limit + kLongestCharacter + 1, '\0');
  text.resize(plat::ItemConvertToText(note, name, text.data(), static_cast<uint32_t>(text.size()), separator));
  text.resize(plat::WholeCharacterLength(plat::CS_LMBCS, text, limit));
  return text;
}

std::string ItemTextAll(plat::NOTEHANDLE note, const char* name, const char* separator, uint32_t most_room) {
  // The platform cuts the text to its room less one byte: a text that fills
  // that may have been cut, and is read again in a room twice as large.
  for (uint32_t room = kFirstRoom;; room *= 2) {
    std::string text(room, '\0');
    const uint32_t length = plat::ItemConvertToText(note, name, text.data(), room, separator);
    if (length + 1 < room || room >= most_room) {
      text.resize(length);
      return text;
    }
  }
}
