// The item's checksum text over its stored items.
#include "KavelRTItem.h"
#include "richtext/records/records.h"
#include "session/session.h"

// An item without a note handle or name yields an empty string and status 0, while a null buffer
// is refused before anything is written.
uint16_t KavelRTItem::CalculateRTItemCRC(char* buffer, uint16_t length_digits,
                                         uint16_t sum_digits) {
  return Guarded(this, [&]() -> uint16_t {
    if (!buffer) return kStatusBadInput;
    if (!Handle || !FieldName) {
      buffer[0] = '\0';
      return 0;
    }
    return ComputeItemChecksumText(Handle, FieldName, buffer, length_digits, sum_digits);
  }, 0);
}
