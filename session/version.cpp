// The library's version, as the session reports it.
#include "session/version.h"

double TarnoLibraryVersion() { return 5.75; }
