// The base64 writers of the document export.
#include "export/base64_writers.h"

uint32_t EncodeImageBase64(RAZAviZiredod* /*session*/, char* destination,
                           cdrecord_info* /*image_header*/, std::FILE* /*file*/,
                           uint16_t /*line_mode*/, int /*line_breaks*/, char* /*extra_buffer*/) {
  // not built yet: base64 writers of the document export (write nothing)
  if (destination) destination[0] = '\0';
  return 0;
}

uint32_t WriteAttachmentBase64(RAZAviZiredod* /*session*/, plat::NOTEHANDLE /*note*/,
                               char* destination, const char* /*attachment_name*/,
                               const char* /*key*/, std::FILE* /*file*/, uint16_t /*line_mode*/) {
  // not built yet: attachments as base64 (write nothing)
  if (destination) destination[0] = '\0';
  return 0;
}

uint32_t StreamAttachmentBase64(RAZAviZiredod* /*session*/, plat::NOTEHANDLE /*note*/,
                                const char* /*cache_name*/, const char* /*attachment_name*/,
                                const char* /*key*/, uint16_t /*line_mode*/) {
  // not built yet: attachments as base64 (store nothing)
  return 0;
}
