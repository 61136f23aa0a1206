// Removing the OLE objects and attached files that records refer to: the
// records of an item about to be replaced, or of the window of records a
// chunk removes.
#include <cstring>
#include <memory>
#include <string>

#include "KavelRTItem.h"
#include "copy/attachments.h"
#include "copy/copied_records.h"
#include "copy/copy_services.h"
#include "copy/item_copy.h"
#include "copy/remove_window.h"
#include "platform/ole.h"
#include "platform/status.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

[[nodiscard]] plat::STATUS RemoveWindowRecordCallback(void* context, const char* record, uint16_t signature, uint32_t length) {
  auto* c = static_cast<rtaction_info*>(context);
  ++c->walked_records;
  if (c->window_first && (c->walked_records < c->window_first || c->walked_records > c->window_last)) return 0;
  const auto* r = reinterpret_cast<const uint8_t*>(record);
  std::string name;
  if (OleObjectName(r, signature, length, &name)) {
    // An object that is gone already needs no removal.
    const plat::STATUS status = LowStatus(plat::OleObjectDelete(c->note_handle, name.c_str()));
    return status == plat::ERR_ATTACHMENT ? 0 : status;
  }
  if (!HotspotFileName(r, signature, length, true, &name)) return 0;
  plat::BLOCKID file{};
  bool found = false;
  const plat::STATUS scan = ScanAttachments(c->note_handle, [&](const AttachmentEntry& entry) {
    found = AttachmentNameMatches(entry.name, name.data(), name.size());
    if (found) file = entry.item;
    return found;
  });
  // a file that is gone already needs no removal
  if (scan != 0 && scan != kStatusNotFound) return scan;
  return found ? LowStatus(plat::AttachmentDelete(c->note_handle, file)) : 0;
}

[[nodiscard]] plat::STATUS EnumerateItemForCopy(KavelRTItem* item) {
  if (!item || !item->FieldName) return kStatusBadInput;
  auto context = std::make_unique<rtaction_info>();
  context->session = item->Session;
  context->database_handle = item->DatabaseHandle;
  context->note_handle = item->Handle;
  return WalkItemRecords(item, RemoveWindowRecordCallback, context.get(), kShortestWalkedItem);
}
