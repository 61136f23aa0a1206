// Copy, file import and attachment services.
#include "copy/copy_services.h"

#include "session/session.h"

// not built yet: copying records from another chunk, item or design element (nothing is copied)
plat::STATUS CopyForeignRecords(KavelRTChunk*, rtaction_info*, int32_t) { return 0; }
// not built yet: importing the lines of a text file (the file is refused)
plat::STATUS AppendTextFileLines(const char*, int32_t, rtaction_info*) { return kStatusNoNote; }
// not built yet: graphics from image files (the file is refused)
plat::STATUS AppendGraphicFromFile(const char*, int32_t, rtaction_info*, int32_t, int32_t, const char*) {
  return kStatusNoNote;
}
