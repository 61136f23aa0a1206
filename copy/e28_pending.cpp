// Graphic file writers that the graphics step builds.
#include "copy/copy_services.h"

#include "session/session.h"

// not built yet: writing a picture to a file (no file is written)
plat::STATUS WriteGraphicToFile(KavelRTItem*, const char*, cdrecord_info*) { return kStatusBadArgument; }
// not built yet: converting a bitmap into a GIF file (no file is written)
plat::STATUS ConvertBitmapToFile(KavelRTItem*, const char*, cdrecord_info*) { return kStatusBadArgument; }
