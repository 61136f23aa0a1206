// Copying a whole rich text item into an item of the same or another note.
// The copy stands on its own: numbered links carry their entries, OLE
// objects and attached files go into the target note, faces follow the
// merged font table. The new items replace the old ones only once they are
// written whole; the objects the old records referred to go afterwards.
#include "copy/item_copy.h"

#include <cstring>
#include <memory>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/attachments.h"
#include "copy/copy_services.h"
#include "copy/object_references.h"
#include "copy/record_font_ids.h"
#include "platform/composite.h"
#include "platform/item.h"
#include "platform/attach.h"
#include "platform/memory.h"
#include "platform/ole.h"
#include "platform/status.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr int kMostRestarts = 3;

[[nodiscard]] plat::STATUS WriteHostRecord(ItemCopy& x, const uint8_t* record, uint16_t signature, uint32_t length) {
  const SessionGlobals* g = x.session->Globals;
  const int offset = RecordFontIdOffset(signature);
  if (x.same_note || !g->font_remap_active || offset < 0 || uint64_t(offset) + 4 > length)
    return AppendCDRecord(record, signature, length, &x.writer);
  const uint8_t face = RemappedFace(g, record[offset]);
  if (face == record[offset]) return AppendCDRecord(record, signature, length, &x.writer);
  std::vector<uint8_t> copy(record, record + length);
  copy[offset] = face;
  return AppendCDRecord(copy.data(), signature, length, &x.writer);
}

// A numbered link whose entry cannot be read is left out of the copy.
[[nodiscard]] plat::STATUS WriteLinkRecord(ItemCopy& x, const uint8_t* record, uint16_t signature, uint32_t length) {
  uint16_t index = 0;
  if (!NumberedLinkIndex(record, signature, length, &index)) return kStatusBadStructure;
  uint8_t entry[kLinksEntrySize] = {};
  if (GetLinksEntry(x.source->Session, x.source->Handle, entry, index, 1, 1)) return 0;
  return WriteRebuiltLink(record, signature, length, entry, &x.writer);
}

[[nodiscard]] plat::STATUS CarryObjects(ItemCopy& x, const uint8_t* record, uint16_t signature, uint32_t length) {
  std::string name;
  if (OleObjectName(record, signature, length, &name))
    return CarryOleObject(x.source->Handle, x.target->Handle, name, x.target->FieldName, &x.carried);
  if (HotspotFileName(record, signature, length, false, &name))
    return CarryAttachedFile(x.source->Handle, x.target->Handle, name, &x.carried);
  return 0;
}

[[nodiscard]] plat::STATUS CopyItemRecord(void* context, const char* record, uint16_t signature, uint32_t length) {
  ItemCopy& x = *static_cast<ItemCopy*>(context);
  ++x.records;
  uint32_t host_length = length;
  const char* converted = ItemCalls().ConvertFromCanonicalData(x.target, const_cast<char*>(record), signature, &host_length);
  if (!converted) return kStatusBadStructure;
  // The conversion's block is reused by the next conversion: the record is
  // kept while it is written and its objects carried.
  const std::vector<uint8_t> host(converted, converted + host_length);
  if (x.before_record) {
    bool drop = false;
    if (plat::STATUS status = x.before_record(x, host.data(), signature, host_length, &drop)) return status;
    if (drop) return 0;
  }
  if (IsNumberedLinkRecord(host.data(), signature, host_length))
    return WriteLinkRecord(x, host.data(), signature, host_length);
  if (plat::STATUS status = WriteHostRecord(x, host.data(), signature, host_length)) return status;
  return x.same_note ? 0 : CarryObjects(x, host.data(), signature, host_length);
}

}  // namespace

[[nodiscard]] plat::STATUS WalkItemRecords(KavelRTItem* owner, ItemRecordCallback callback, void* context, uint32_t shortest_first) {
  const char* name = owner->FieldName;
  const uint16_t name_length = uint16_t(std::strlen(name));
  plat::ItemRef ref{};
  plat::STATUS status = plat::ItemFind(owner->Handle, name, name_length, &ref);
  if (status == kStatusNotFound) return 0;
  if (status) return status;
  if (ref.type == plat::TYPE_COMPOSITE && ref.length < shortest_first) return 0;
  for (; status == 0; status = plat::ItemFindNext(owner->Handle, ref.item, name, name_length, &ref)) {
    if (ref.type != plat::TYPE_COMPOSITE) {
      owner->Error = kStatusNotRichText;
      return kStatusBadInput;
    }
    const auto* value = static_cast<const char*>(plat::LockBlock(ref.value));
    if (!value) return plat::ERR_INVALID_HANDLE;
    status = ref.length > 2 ? plat::CompositeEnumerate(value + 2, ref.length - 2, callback, context) : 0;
    plat::UnlockBlock(ref.value);
    if (status == kStatusRecordSkipped) return 0;
    if (status && status != kStatusNotFound) return status;
  }
  return status == kStatusNotFound ? 0 : status;
}

namespace {

[[nodiscard]] plat::STATUS StartOutput(ItemCopy& x, plat::STATUS (*prepare)(ItemCopy&)) {
  ReleaseRecordList(x.session, x.target->Backend->OutputRecords);
  if (plat::STATUS status = InitRecordWriter(&x.writer, x.session, x.target)) return status;
  return prepare ? prepare(x) : 0;
}

// The source's records into the target's output. A walk that the store
// asks to restart begins again on an empty output.
[[nodiscard]] plat::STATUS CopySourceRecords(ItemCopy& x, plat::STATUS (*prepare)(ItemCopy&)) {
  plat::STATUS status = StartOutput(x, prepare);
  for (int restarts = 0; !status; ++restarts) {
    status = WalkItemRecords(x.source, CopyItemRecord, &x, 0);
    if (status != kStatusWalkRestart || restarts == kMostRestarts) break;
    x.carried.Undo(x.target->Handle);
    x.carried = {};
    status = StartOutput(x, prepare);
  }
  if (!status && x.after_records) status = x.after_records(x);
  if (!status) status = CloseOutputSegment(&x.writer);
  return status;
}

struct Collecting {
  plat::NOTEHANDLE note;
  ReferencedObjects* found;
};

[[nodiscard]] plat::STATUS CollectCallback(void* context, const char* record, uint16_t signature, uint32_t length) {
  auto* c = static_cast<Collecting*>(context);
  const auto* r = reinterpret_cast<const uint8_t*>(record);
  std::string name;
  if (OleObjectName(r, signature, length, &name)) {
    c->found->objects.push_back(name);
  } else if (HotspotFileName(r, signature, length, true, &name)) {
    const plat::STATUS status = ScanAttachments(c->note, [&](const AttachmentEntry& entry) {
      if (!AttachmentNameMatches(entry.name, name.data(), name.size())) return false;
      c->found->files.push_back({entry.item, entry.name});
      return true;
    });
    // a file the note does not hold is simply not noted
    if (status != 0 && status != kStatusNotFound) return status;
  }
  return 0;
}

}  // namespace

[[nodiscard]] plat::STATUS CollectReferencedObjects(KavelRTItem* item, ReferencedObjects* found) {
  Collecting collecting{item->Handle, found};
  return WalkItemRecords(item, CollectCallback, &collecting, kShortestWalkedItem);
}

void RemoveUnreferencedObjects(plat::NOTEHANDLE note, const ReferencedObjects& found, const CarriedObjects& carried) {
  NamedObjects still;
  if (CollectNamedObjects(note, nullptr, &still)) return;  // unread, a reference may be among what is not read
  // The copy is done: an object that cannot be removed stays behind in the
  // note, unreferenced, which loses nothing.
  for (const ReferencedObjects::File& file : found.files)
    if (!still.NamesFile(file.name) || carried.CarriedFile(file.name))
      (void)plat::AttachmentDelete(note, file.item);  // unreferenced, it loses nothing
  for (const std::string& object : found.objects)
    if (!still.NamesObject(object)) (void)plat::OleObjectDelete(note, object.c_str());  // unreferenced, it loses nothing
}

[[nodiscard]] plat::STATUS RunItemCopy(ItemCopy& x, plat::STATUS (*prepare)(ItemCopy&)) {
  KavelRTItem* target = x.target;
  if (!x.source || !target || !target->Backend || !x.session || !x.session->Globals || !x.source->FieldName ||
      !target->FieldName)
    return kStatusBadInput;
  // A merge that fails ends the copy before anything is written: the copy
  // would name faces the target's table does not hold.
  if (!x.same_note)
    if (const plat::STATUS status = MergeSourceFonts(target, x.source->Handle)) return status;
  // The objects of the old records are noted before anything is carried in,
  // so that a carried file of the same name stays.
  ReferencedObjects old_objects;
  plat::STATUS status = x.remove_old_objects ? CollectReferencedObjects(target, &old_objects) : 0;
  if (!status) status = CopySourceRecords(x, prepare);
  if (!status) status = WriteRichTextRecords(target->Backend->OutputRecords, target);
  ReleaseRecordList(x.session, target->Backend->OutputRecords);
  x.session->Globals->font_remap_active = 0;
  if (status) {
    x.carried.Undo(target->Handle);
    return status;
  }
  RemoveUnreferencedObjects(target->Handle, old_objects, x.carried);
  return 0;
}

[[nodiscard]] plat::STATUS CopyRichTextItem(KavelRTItem* source, KavelRTItem* target, int same_note, int) {
  if (!source || !target) return kStatusBadInput;
  auto copy = std::make_unique<ItemCopy>();
  copy->session = target->Session;
  copy->source = source;
  copy->target = target;
  copy->same_note = same_note != 0;
  return RunItemCopy(*copy, nullptr);
}
