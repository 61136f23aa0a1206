// Element renderers of later steps: choice fields and cell background
// images.
#include "render/elements/elements.h"

#include "RAZAviZiredod.h"
#include "render/elements/table_internal.h"
#include "render/render.h"
#include "richtext/records/records.h"

uint16_t ProcessXMLChoiceField(render_info* context, cdrecord_info* record, uint16_t /*form*/,
                               uint16_t /*kind*/) {
  // not built yet: choice fields (writes nothing)
  if (!context || (!record && !context->CurrentRecord)) return kStatusBadInput;
  return 0;
}

uint16_t PrepareCellBackgroundImage(render_info* /*c*/, cdrecord_info* /*cell*/, std::string* style,
                                    std::string* attribute) {
  // not built yet: cell background images (prepares nothing)
  style->clear();
  attribute->clear();
  return 0;
}
