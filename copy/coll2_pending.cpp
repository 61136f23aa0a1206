// Image resource writing, as the design-element tests call it.
#include "copy/copy.h"
#include "session/session.h"

uint16_t WriteImageResourceToFile(RAZAviZiredod*, const char*, const char*, const char*, const char*) {
  // not built yet: writing an image resource's picture to a file; writes nothing
  return kStatusBadArgument;
}
