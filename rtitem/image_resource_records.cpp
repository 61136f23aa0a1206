// An image resource's records loaded into a list through a temporary rich
// text item, which is released with the list.
#include "rtitem/image_resource_records.h"

#include <new>

#include "KavelRTItem.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

rtbody_info* LoadThroughItem(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* item_name,
                             void** holder) {
  auto* item = new (std::nothrow) KavelRTItem(session);
  *holder = item;
  return item ? LoadRichTextRecords(item, nullptr, 0, note, item_name) : nullptr;
}

void ReleaseWithItem(RAZAviZiredod* session, rtbody_info* list, void* holder) {
  if (list) {
    FreeRecordList(session, list);
    TARNO_FREE(session, list);
  }
  delete static_cast<KavelRTItem*>(holder);
}

constexpr ImageRecordsHook kImageRecordsHook{&LoadThroughItem, &ReleaseWithItem};

}  // namespace

void RegisterImageResourceRecords() { RegisterImageRecordsHook(&kImageRecordsHook); }
