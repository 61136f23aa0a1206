// Names of text properties: the language tags of language runs, kept in the
// note's "$TextProperties" item.
//
// The item is composite data. After its type word stands a table of three
// 16-bit words (a version, a reserved word, the number of entries), then the
// entries, each a 32-bit property id, a 16-bit name length and the name.
#include <cstring>

#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "render/output_flush.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr char kItemName[] = "$TextProperties";
constexpr uint32_t kTypeWord = 2;
constexpr uint32_t kTableSize = 6;
constexpr uint32_t kEntryHead = 6;
constexpr uint32_t kNameRoom = 256;

}  // namespace

uint16_t FindTextPropertyName(plat::NOTEHANDLE note, uint32_t property_id, char* destination) {
  if (destination) destination[0] = '\0';
  if (!note) return kStatusNotFound;
  plat::ItemRef item{};
  const plat::STATUS found =
      plat::ItemFind(note, kItemName, static_cast<uint16_t>(sizeof kItemName - 1), &item);
  if (found == plat::ERR_ITEM_NOT_FOUND) return kStatusNotFound;
  if (found) return static_cast<uint16_t>(found);
  if (item.type != plat::TYPE_COMPOSITE) return kStatusBadInput;
  const auto* value = static_cast<const uint8_t*>(plat::LockBlock(item.value));
  if (!value || item.length < kTypeWord + kTableSize) return kStatusNotFound;
  const uint8_t* end = value + item.length;
  const uint16_t count = ReadWord(value + kTypeWord + 4);
  const uint8_t* at = value + kTypeWord + kTableSize;
  for (uint16_t i = 0; i < count && at + kEntryHead <= end; ++i) {
    const uint32_t id = ReadDword(at);
    const uint16_t length = ReadWord(at + 4);
    const uint8_t* name = at + kEntryHead;
    if (name + length > end) break;
    if (id == property_id) {
      const uint32_t copied = length < kNameRoom - 1 ? length : kNameRoom - 1;
      if (destination) {
        for (uint32_t k = 0; k < copied; ++k)
          destination[k] = AsciiLower(name[k]);
        destination[copied] = '\0';
      }
      return 0;
    }
    at = name + length;
  }
  return kStatusNotFound;
}
