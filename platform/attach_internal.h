// File objects of "$FILE" items (internal).
#pragma once
#include "platform/attach.h"
#include "platform/note_internal.h"

namespace plat::store {

// Reads the file object of an item: ERR_ATTACHMENT when the item is no file
// attachment, ERR_CORRUPT_VALUE when its value is cut short.
[[nodiscard]] STATUS ParseFileObject(NOTEHANDLE note, const Item& item, AttachmentInfo* info, uint32_t* object_id);
// The attachment an item block names, with its note and object ID.
[[nodiscard]] STATUS LocateAttachment(NOTEHANDLE note, BLOCKID item, Note** owner, AttachmentInfo* info,
                        uint32_t* object_id);

}  // namespace plat::store
