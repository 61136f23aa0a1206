// Writers of a later step that the table renderer calls.
#include "render/element_attributes.h"
#include "render/element_dispatch.h"
#include "richtext/records/records.h"

uint16_t WriteIdNameAttributes(const uint8_t* /*record*/, render_info* /*context*/, char* /*extra_text*/,
                               char* /*style_buffer*/) {
  // not built yet: the HTML attributes record's attributes (writes nothing)
  return 0;
}

bool IsMatchingEndRecord(uint16_t type, uint16_t wrapped) {
  return type == wrapped || (type == kSigHotspotBeginV4 && wrapped == kSigHotspotEndV4);
}
