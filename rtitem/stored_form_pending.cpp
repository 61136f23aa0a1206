// The copy of a form that storing it in a document leaves there.
#include "rtitem/stored_form.h"
#include "session/session.h"

uint16_t UnstoreFormItems(RAZAviZiredod*, uint32_t, const char*) {
  // not built yet: removing the stored-form items; removes nothing
  return kStatusBadInput;
}
