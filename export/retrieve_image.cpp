// One picture of an item handed to the host as base64 in the named cache
// "ActOnText".
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "richtext/records/records.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

constexpr char kActOnTextCache[] = "ActOnText";

// The image header that follows the graphic record, before the next graphic.
cdrecord_info* ImageHeaderAfter(cdrecord_info* graphic) {
  for (cdrecord_info* r = graphic->next; r && r->record_type != kSigGraphic; r = r->next)
    if (r->record_type == kSigImageHeader) return r;
  return nullptr;
}

}  // namespace

int KavelRTItem::RetrieveImageForHTML(uint16_t n, uint32_t* length) {
  return Guarded(this, [&]() -> int {
    if (length) *length = 0;
    Session->CleanUpCachedStuff(kActOnTextCache);
    if (n == 0 || !Backend) return 0;
    if (!EvalNoteHandle) EvalNoteHandle = Handle;
    if (Backend->records && CacheRecords) (void)Commit();  // its status stays in the item
    if (!Backend->records) Backend->records = LoadRichTextRecords(this, nullptr, 0, 0, nullptr);
    if (!Backend->records) {
      Status = kStatusOutOfMemory;
      Error = kStatusDependencyFailed;
      return 0;
    }
    if (!Everything) Everything = DefineChunk("Everything");
    if (!Everything || !IsConnected) return 0;
    uint16_t seen = 0;
    for (cdrecord_info* r = Backend->records->first_record; r; r = r->next) {
      if (r->record_type != kSigGraphic || ++seen != n) continue;
      cdrecord_info* header = ImageHeaderAfter(r);
      if (!header) return 0;
      const uint32_t written = EncodeImageBase64ToCache(Session, kActOnTextCache, header, kBase64Folded, 1);
      if (length) *length = written;
      return 1;
    }
    return 0;
  }, 0);
}
