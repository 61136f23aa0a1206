// Graphics and attachment services that a later step builds.
#include "copy/copy_services.h"

#include "session/session.h"

// not built yet: moving image data into an attachment (refused: the graphic stays as it is)
plat::STATUS StoreGraphicAsAttachment(rtaction_info*, cdrecord_info*, cdrecord_info*) { return kStatusNoNote; }
// not built yet: records stored in an attachment (refused: the storage link stays as it is)
plat::STATUS InsertRecordsFromAttachment(rtaction_info*, const char*, cdrecord_info*, int32_t) {
  return kStatusNoNote;
}
