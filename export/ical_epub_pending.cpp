// The iCalendar and EPUB exports of an item, not built yet. Each writes
// nothing and leaves a bad-input status in the item.
#include "KavelRTItem.h"
#include "session/session.h"

void KavelRTItem::SaveAsICSInternal(const char* /*path*/, const char* /*markup*/, const char* /*options*/,
                                    uint16_t /*options_length*/, const char* /*generation_options*/,
                                    uint16_t /*generation_length*/, int /*convert_first*/, int /*to_file*/,
                                    KavelCollection* /*collection*/, void* /*act_on_text*/,
                                    void* /*query_link_data*/, plat::ORIGINATORID* /*originator*/,
                                    uint16_t /*render_index*/, std::FILE* /*file*/, int* /*first*/,
                                    timezone_ics_info* /*time_zone*/, int /*last*/) {
  Guarded(this, [&] {
    // not built yet: the iCalendar export of a calendar document (nothing is written)
    Status = kStatusBadInput;
    Error = kStatusDependencyFailed;
  });
}

void KavelRTItem::SaveAsEPubInternal(const char* /*path*/, const char* /*markup*/, const char* /*options*/,
                                     uint16_t /*options_length*/, QueryLinkDataHandler /*query_link_data*/) {
  Guarded(this, [&] {
    // not built yet: the EPUB 2 package of one document (nothing is written)
    Status = kStatusBadInput;
    Error = kStatusDependencyFailed;
  });
}
