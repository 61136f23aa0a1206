// The copy of a whole rich text item into another item: what the plain copy
// and the copy for web publishing share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "copy/copied_records.h"
#include "platform/types.h"
#include "richtext/records/records.h"

class KavelRTItem;
class RAZAviZiredod;
struct ItemCopy;

// What the web-publishing copy adds around the records (see
// web_item_copy.cpp): called for every record before it is written; sets
// *drop when the record is left out.
using RecordHook = plat::STATUS (*)(ItemCopy& copy, const uint8_t* record, uint16_t signature, uint32_t length,
                                    bool* drop);

struct ItemCopy {
  RAZAviZiredod* session = nullptr;
  cdwriter_info writer{};
  KavelRTItem* source = nullptr;
  KavelRTItem* target = nullptr;
  bool same_note = false;
  bool remove_old_objects = true;
  uint32_t records = 0;
  CarriedObjects carried;
  RecordHook before_record = nullptr;
  plat::STATUS (*after_records)(ItemCopy& copy) = nullptr;  // once the last record is written
  void* hook_state = nullptr;
};

// Runs the copy: fonts merged, the source's records written through the
// writer into the target's output, the old target's objects removed and its
// items replaced. `prepare` runs once the writer is ready (null: nothing).
[[nodiscard]] plat::STATUS RunItemCopy(ItemCopy& copy, plat::STATUS (*prepare)(ItemCopy&));

// Items whose first value is shorter are too short to refer to objects.
inline constexpr uint32_t kShortestWalkedItem = 121;

// The OLE objects and attachments that the stored records of an item refer
// to: object names, and the "$FILE" items of attachments with their names.
struct ReferencedObjects {
  struct File {
    plat::BLOCKID item;
    std::string name;
  };
  std::vector<std::string> objects;
  std::vector<File> files;
};
// Collects them (nothing when the first item's value is shorter than 121
// bytes): 0, 257 for an item that is not rich text (the item's error word
// 20026), or the walk's failure.
[[nodiscard]] plat::STATUS CollectReferencedObjects(KavelRTItem* item, ReferencedObjects* found);
// Removes them from the note, but for those that a rich text item of the
// note still names: the source and the new copy within one note, or another
// item. A file of a name that the copy carried in goes all the same (the
// carried one takes its place). A note whose rich text cannot all be read
// keeps them all; failures are passed over.
void RemoveUnreferencedObjects(plat::NOTEHANDLE note, const ReferencedObjects& found, const CarriedObjects& carried);

using ItemRecordCallback = plat::STATUS (*)(void* context, const char* record, uint16_t signature, uint32_t length);
// Every item of the owner's name in its note, in order, record by record
// (canonical layout) through the callback: 0 after the last one (also when
// there is none, or when the first value is shorter than shortest_first),
// 257 (error word 20026 on the owner) for an item that is not rich text,
// else the status that stopped the walk.
[[nodiscard]] plat::STATUS WalkItemRecords(KavelRTItem* owner, ItemRecordCallback callback, void* context,
                             uint32_t shortest_first);
