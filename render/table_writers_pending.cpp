// Writers of a later step that the table renderer calls.
#include "RAZAviZiredod.h"
#include "render/element_attributes.h"
#include "render/element_dispatch.h"
#include "richtext/records/records.h"

uint16_t WriteIdNameAttributes(const uint8_t* /*record*/, render_info* /*context*/, char* /*extra_text*/,
                               char* /*style_buffer*/) {
  // not built yet: the HTML attributes record's attributes (writes nothing)
  return 0;
}

uint16_t TableBorderCSS(const uint8_t* /*border*/, render_info* context) {
  // not built yet: border CSS (a blank only, as for a missing border record)
  if (context && context->Session) {
    context->Session->ScratchText2[0] = ' ';
    context->Session->ScratchText2[1] = '\0';
  }
  return 0;
}

bool IsMatchingEndRecord(uint16_t type, uint16_t wrapped) {
  return type == wrapped || (type == kSigHotspotBeginV4 && wrapped == kSigHotspotEndV4);
}
