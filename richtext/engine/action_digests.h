// Digests of stored rich text and of image resources.
#pragma once

#include "platform/types.h"
#include "session/session.h"

class RAZAviZiredod;

// MD5 of the rich text records stored in a "$FILE" attachment.
[[nodiscard]] plat::STATUS DigestAttachmentRecords(plat::NOTEHANDLE note, char* digest_text, const char* attachment_name);
// MD5 of the image data of an image resource; a resource note that cannot
// be opened sets *open_failure (when given) to the platform's text.
[[nodiscard]] plat::STATUS DigestImageResource(RAZAviZiredod* session, plat::DBHANDLE database,
                                 const char* resource_name, char* digest_text,
                                 OpenFailureText* open_failure = nullptr);
