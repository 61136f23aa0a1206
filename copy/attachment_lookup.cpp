// Attachments of a note looked up by name.
#include <cstring>

#include "copy/copy_services.h"
#include "platform/attach.h"
#include "session/session.h"

plat::STATUS FindAttachmentByName(plat::NOTEHANDLE note, const char* name, int32_t, char* stored_name) {
  if (!note || !name || !*name) return kStatusNotFound;
  plat::AttachmentInfo info{};
  if (plat::AttachmentFind(note, name, &info)) return kStatusNotFound;
  if (stored_name) std::strcpy(stored_name, info.name);
  return 0;
}
