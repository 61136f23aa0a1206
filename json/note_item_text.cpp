#include "json/note_item_text.h"

#include <cstdint>

#include "platform/item.h"

namespace {

constexpr uint32_t kFirstRoom = 4096;

}  // namespace

std::string NoteItemTextAll(plat::NOTEHANDLE note, const char* name, const char* separator) {
  // The platform cuts the text to its room less one byte: a text that fills
  // that may have been cut, and is read again in a room twice as large.
  for (uint32_t room = kFirstRoom;; room *= 2) {
    std::string text(room, '\0');
    const uint32_t length = plat::ItemConvertToText(note, name, text.data(), room, separator);
    if (length + 1 < room || room > UINT32_MAX / 2) {
      text.resize(length);
      return text;
    }
  }
}
