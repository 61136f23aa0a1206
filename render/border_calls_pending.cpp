// Border declarations that the paragraph block writer uses.
#include "RAZAviZiredod.h"
#include "render/render_context.h"

uint16_t TableBorderCSS(const uint8_t* /*border*/, render_info* context) {
  // not built yet: border records as CSS (one blank, no declarations)
  if (context && context->Session) {
    context->Session->ScratchText2[0] = ' ';
    context->Session->ScratchText2[1] = '\0';
  }
  return 0;
}
