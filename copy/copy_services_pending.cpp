// Copy, file import and attachment services.
#include "copy/copy_services.h"

#include "session/session.h"

// not built yet: import filters (none is found)
int FindImportExportFilter(RAZAviZiredod*, const char*, char*, char*, int32_t, int32_t) { return 0; }
// not built yet: filtered imports (the file is refused)
plat::STATUS ImportImageWithFilter(rtaction_info*, const char*, const char*, const char*, char*, int32_t,
                                   const char*) {
  return kStatusNoNote;
}
