// A package built in memory attached to a note as a file: the package's
// method lives with the attachments it makes.
#include "copy/copy_services.h"
#include "format/statuses.h"
#include "zip/zip.h"

plat::STATUS zipstorage::AttachZipBufferToNote(plat::DBHANDLE db, plat::NOTEHANDLE note,
                                               const char* file_name) {
  if (isFile == 1) return 0;
  if (!buffer || !length || !file_name || !*file_name) return kStatusBadInput;
  return AttachBufferAsFile(db, note, file_name, buffer, length);
}
