// Text into the character set of the running collection export.
#include <cstring>

#include "RAZAviZiredod.h"
#include "platform/status.h"
#include "render/text_conversion.h"
#include "render/text_services.h"
#include "session/session.h"

namespace {

// Translates LMBCS text into the character set of the session's export converter, or copies it
// unchanged when there is none. Mode 0 translates everything in one call; the other modes walk the
// text by characters, so that each NUL standing as a line separator can become the line end of
// that mode. Text that does not fit is cut, and the status returned is 0 even then.
constexpr uint32_t kCharsetRoom = 10;

// A mode without a case here gives an empty line end, so the lines are joined.
const char* LineEndOf(uint16_t mode) {
  switch (mode) {
    case 1: return "\n";
    case 2: return "\r\n";
    case 4: return " ";
    default: return "";
  }
}

}  // namespace

[[nodiscard]] plat::STATUS TranslateTextToCharset(RAZAviZiredod* session, const char* text, uint32_t length,
                                    char* dest, uint32_t* size, uint16_t mode) {
  // *size is the room on the way in and the length on the way out, so it must be read before it is
  // reset. Without it, dest must have kTranslationCapacity bytes.
  const uint32_t room = size && *size ? *size : kTranslationCapacity;
  if (size) *size = 0;
  if (!dest || room == 0) return 0;
  std::memset(dest, 0, room);
  if (!text) return 0;
  plat::NlsInfo* target =
      session && session->Globals ? session->Globals->export_converter : nullptr;
  // Text without a NUL has no separator to replace, so the single call is enough.
  if (mode != 0 && !std::memchr(text, '\0', length)) mode = 0;
  uint32_t used = 0;
  if (!target) {
    // No export runs: the text as it is.
    used = length < room - 1 ? length : room - 1;
    std::memcpy(dest, text, used);
  } else if (mode == 0) {
    used = room;
    (void)plat::NlsTranslate(text, length, dest, &used, plat::XLATE_SOURCE_IS_LMBCS, target);  // used says how much was translated
    // One byte has to remain for the terminator written at the end.
    if (used >= room) used = room - 1;
  } else {
    const char* line_end = LineEndOf(mode);
    for (uint32_t i = 0; i < length;) {
      // Stepping by whole characters keeps a zero byte inside a longer character from being taken
      // for a line separator.
      const uint32_t n = TextCharBytes(text + i, length - i);
      char piece[16];
      uint32_t piece_length = 0;
      if (n == 1 && text[i] == '\0') {
        piece_length = static_cast<uint32_t>(std::strlen(line_end));
        std::memcpy(piece, line_end, piece_length);
      } else {
        piece_length = kCharsetRoom;
        const plat::STATUS status =
            plat::NlsTranslate(text + i, n, piece, &piece_length,
                               plat::XLATE_SOURCE_IS_LMBCS | plat::XLATE_NO_NULL_TERMINATE, target);
        // A character the set cannot hold is written as the set's "?".
        if (status != plat::NOERROR || piece_length == 0 || piece_length >= kCharsetRoom) {
          piece[0] = '?';
          piece_length = 1;
        }
      }
      // A piece that does not fit ends the text and is not split: with room 10 and 8 bytes used, a
      // two-byte piece would need 11.
      if (used + piece_length + 1 > room) break;
      std::memcpy(dest + used, piece, piece_length);
      used += piece_length;
      i += n;
    }
  }
  if (used > 1 && dest[used - 1] == '\0') --used;
  dest[used] = '\0';
  if (size) *size = used;
  return 0;
}

[[nodiscard]] plat::STATUS TranslateTextToCharsetPlain(RAZAviZiredod* session, const char* text,
                                         uint32_t length, char* dest, uint32_t* size) {
  return TranslateTextToCharset(session, text, length, dest, size, 0);
}
