// Graphics services of another part of the library, until it is merged.
#include "copy/copy_services.h"

#include "session/session.h"

// not built yet: rebuilding a filter's CD-record file from the image file (refused: the filter's file is used)
plat::STATUS RewriteFilterGraphicFile(const char*, const char*, const char*, int32_t) { return kStatusNoNote; }
