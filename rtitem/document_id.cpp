// Document-ID texts of the connect and create methods.
#include <cstring>

#include "rtitem/connection.h"
#include "session/session.h"

namespace {

// At most `digits` hexadecimal digits from the start of the text, up to the
// first other character; the low 32 bits of the number.
uint32_t ReadHexNumber(const char* text, size_t digits) {
  uint32_t value = 0;
  for (size_t i = 0; i < digits && text[i]; ++i) {
    const int digit = AsciiHexValue(text[i]);
    if (digit < 0) break;
    value = (value << 4) | uint32_t(digit);
  }
  return value;
}

}  // namespace

DocumentIdKind ReadDocumentIDText(const char* text, uint32_t* note_id,
                                  plat::UNIVERSALNOTEID* unid) {
  if (!text) return DocumentIdKind::kRefused;
  const size_t length = std::strlen(text);
  if (length <= 16 || (length == 18 && text[0] == 'N')) {
    const size_t skip = text[0] == 'N' ? (length < 2 ? length : 2) : 0;
    *note_id = ReadHexNumber(text + skip, length - skip);
    return DocumentIdKind::kNoteId;
  }
  if (length != 32) return DocumentIdKind::kRefused;
  *unid = {};
  unid->File.Innards[1] = ReadHexNumber(text, 8);
  unid->File.Innards[0] = ReadHexNumber(text + 8, 8);
  unid->Note.Innards[1] = ReadHexNumber(text + 16, 8);
  unid->Note.Innards[0] = ReadHexNumber(text + 24, 8);
  return DocumentIdKind::kUniversalId;
}
