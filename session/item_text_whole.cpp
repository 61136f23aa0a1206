// An item's text cut to a length at a character boundary of the platform's
// set, where the platform's own reader cuts at a byte.
#include <string>

#include "platform/charset.h"
#include "platform/item.h"
#include "session/value_text.h"

namespace {

// Room beyond the limit for the rest of the character the limit falls in.
constexpr uint32_t kLongestCharacter = 4;

}  // namespace

std::string ItemTextWhole(plat::NOTEHANDLE note, const char* name, uint32_t limit, const char* separator) {
  std::string text(limit + kLongestCharacter + 1, '\0');
  text.resize(plat::ItemConvertToText(note, name, text.data(), static_cast<uint32_t>(text.size()), separator));
  text.resize(plat::WholeCharacterLength(plat::CS_LMBCS, text, limit));
  return text;
}
