// Graphic repair, bitmap conversion and image copies that a later step builds.
#include "copy/copy_services.h"

#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

bool IsGraphicData(uint16_t s) {
  return s == kSigImageExtension || s == kSigImageSegment || s == kSigImageHeader ||
         (s >= kSigBitmapHeader && s <= kSigBitmapLast && s != kSigGraphic) || s == kSigBitmapTransparency;
}

}  // namespace

// not built yet: graphic repair (under FixupGraphics the graphic and its data
// records are written back unchanged; VerifyGraphics checks nothing)
plat::STATUS RepairGraphics(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* context) {
  if (context->action_code != kActionFixupGraphics) return 0;
  plat::STATUS status = AppendCDRecord(record, signature, length, &context->writer);
  for (const cdrecord_info* n = context->node ? context->node->next : nullptr; !status && n && IsGraphicData(n->record_type);
       n = n->next) {
    status = AppendCDRecord(n->data, n->record_type, n->record_length, &context->writer);
    context->skip_through = n->record_number;
  }
  return status;
}
// not built yet: bitmap conversion (every bitmap is refused)
plat::STATUS ConvertBitmapToMemory(rtaction_info*, cdrecord_info*) { return kStatusBadArgument; }
// not built yet: image data copies (nothing fits)
uint32_t CopyImageSegments(cdrecord_info*, void*, uint32_t) { return 0; }
