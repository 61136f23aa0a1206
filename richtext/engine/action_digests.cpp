// Digests of content stored beside the rich text: the records inside a file
// attachment, and the image data of an image resource.
#include <memory>
#include <new>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/note.h"
#include "richtext/engine/action_digests.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

const cdrecord_info* FirstImageHeader(const rtbody_info* list) {
  for (const cdrecord_info* node = list ? list->first_record : nullptr; node; node = node->next)
    if (node->record_type == kSigImageHeader) return node;
  return nullptr;
}

// Digests the image data of the note's "$ImageData" item: 546 when there
// is no such item, it does not load, or it holds no image header.
[[nodiscard]] plat::STATUS DigestImageData(RAZAviZiredod* session, plat::NOTEHANDLE note, char* digest_text) {
  const OwnedItem item(ItemCalls().NewItem(session));
  if (!item) return kStatusOutOfMemory;
  if (ItemCalls().ConnectBackend(item.get(), note, "$ImageData", 0) || !item->IsConnected || !item->Backend)
    return kStatusNotFound;
  rtbackend_info* backend = item->Backend;
  backend->records = LoadRichTextRecords(item.get(), nullptr, 0, 0, nullptr);
  const rtbody_info* list = backend->records;
  if (!list || list->load_status) return kStatusNotFound;
  const cdrecord_info* header = FirstImageHeader(list);
  if (!header) return kStatusNotFound;
  return DigestImageRecord(const_cast<cdrecord_info*>(header), digest_text);
}

}  // namespace

[[nodiscard]] plat::STATUS DigestAttachmentRecords(plat::NOTEHANDLE note, char* digest_text, const char* attachment_name) {
  return DigestAttachmentWith(note, digest_text, attachment_name, DigestCDFileChunk);
}

[[nodiscard]] plat::STATUS DigestImageResource(RAZAviZiredod* session, plat::DBHANDLE database, const char* resource_name,
                                 char* digest_text, OpenFailureText* open_failure) {
  if (!resource_name || !*resource_name || !digest_text) return kStatusBadInput;
  plat::NOTEHANDLE note = 0;
  if (FindNoteOrDesignElement(session, database, 0, resource_name, "+i", nullptr, &note, 0, 0, nullptr,
                              open_failure) ||
      !note)
    return kStatusNotFound;
  const plat::STATUS status = DigestImageData(session, note, digest_text);
  plat::NoteClose(note);
  return status;
}
