// Parts of the MIME export that are not built yet. Each writes nothing and
// answers a bad-input status; the export closes its levels all the same and
// reports the status.
#include "KavelRTItem.h"
#include "export/mime_export.h"
#include "session/session.h"

uint16_t WriteStoredMimeItems(mime_export& /*x*/) {
  // not built yet: the stored MIME parts written out unchanged (nothing is written)
  return kStatusBadInput;
}

void KavelRTItem::SaveAsHTMLInternal(const char* /*path*/, const char* /*markup*/, const char* /*options*/,
                                     uint16_t /*options_length*/, char* /*buffer*/, uint32_t* length,
                                     int /*to_file*/, KavelCollection* /*collection*/, void* /*act_on_text*/,
                                     void* /*query_link_data*/, plat::ORIGINATORID* /*originator*/,
                                     uint16_t /*render_index*/, std::FILE* /*file*/,
                                     uint16_t* /*attachment_count*/, uint16_t* /*graphic_count*/) {
  Guarded(this, [&] {
    // not built yet: the HTML export of an item (nothing is written; the item reports bad input)
    if (length) *length = 0;
    Status = kStatusBadInput;
    Error = kStatusDependencyFailed;
  });
}
