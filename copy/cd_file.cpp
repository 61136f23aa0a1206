// A rich text item written as a CD-record file: the composite type word, the
// note's font table, then the values of the item's items in order.
#include <cstdio>
#include <cstring>

#include "copy/attachments.h"
#include "KavelRTItem.h"
#include "platform/files.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "session/session.h"

namespace {

constexpr uint16_t kCompositeType = 1;
constexpr uint16_t kNotComposite = 20026;
constexpr char kFontsItem[] = "$Fonts";

// Writes an item's value without its type word.
bool WriteValue(std::FILE* file, const plat::ItemRef& ref) {
  if (ref.length <= sizeof(uint16_t)) return true;
  const auto* value = static_cast<const char*>(plat::LockBlock(ref.value));
  if (!value) return false;
  const size_t n = ref.length - sizeof(uint16_t);
  const bool ok = std::fwrite(value + sizeof(uint16_t), 1, n, file) == n;
  plat::UnlockBlock(ref.value);
  return ok;
}

[[nodiscard]] plat::STATUS WriteFonts(std::FILE* file, plat::NOTEHANDLE note) {
  plat::ItemRef ref{};
  plat::STATUS status = plat::ItemFind(note, kFontsItem, sizeof kFontsItem - 1, &ref);
  if (status == plat::ERR_ITEM_NOT_FOUND) return 0;
  if (status != 0) return LowStatus(status);
  if (ref.type != plat::TYPE_COMPOSITE) return kStatusBadInput;
  return WriteValue(file, ref) ? 0 : kStatusBadInput;
}

[[nodiscard]] plat::STATUS WriteBody(std::FILE* file, KavelRTItem* item, plat::NOTEHANDLE note) {
  const char* name = item->FieldName;
  const auto length = static_cast<uint16_t>(std::strlen(name));
  plat::ItemRef ref{};
  plat::STATUS status = plat::ItemFind(note, name, length, &ref);
  while (status == 0) {
    if (ref.type != plat::TYPE_COMPOSITE) {
      item->Error = kNotComposite;
      return kStatusBadInput;
    }
    if (!WriteValue(file, ref)) return kStatusBadInput;
    status = plat::ItemFindNext(note, ref.item, name, length, &ref);
  }
  return status == plat::ERR_ITEM_NOT_FOUND ? 0 : LowStatus(status);
}

}  // namespace

[[nodiscard]] plat::STATUS WriteItemToCDFile(KavelRTItem* item, const char* path) {
  if (!item || !path || !item->FieldName) return kStatusBadInput;
  // Written under a part name and renamed when whole.
  return plat::WriteThroughPartFile(path, kStatusBadInput, [&](const char* part) -> plat::STATUS {
    std::FILE* file = std::fopen(part, "w+b");
    // A file that cannot be made is a failure, not an empty success.
    if (!file) return kStatusNoNote;
    const auto note = static_cast<plat::NOTEHANDLE>(item->Handle);
    const uint8_t type_word[2] = {kCompositeType, 0};
    plat::STATUS status = std::fwrite(type_word, 1, sizeof type_word, file) == sizeof type_word ? 0 : kStatusBadInput;
    if (status == 0) status = WriteFonts(file, note);
    if (status == 0) status = WriteBody(file, item, note);
    if (std::fclose(file) != 0 && status == 0) status = kStatusBadInput;
    return status;
  });
}
