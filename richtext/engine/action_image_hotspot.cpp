// SetImageHotspot: one area added to the image map of the first graphic of
// the target, in a new map behind the graphic or at the end of its own.
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_insert.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_structure.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"

namespace {

bool NextBeginsImageMap(const cdrecord_info* node) {
  const cdrecord_info* next = node ? node->next : nullptr;
  return next && IsBeginRecord(next->record_type) &&
         BegunSignature(next->data, next->record_length) == kSigImageMap;
}

[[nodiscard]] plat::STATUS AddArea(rtaction_info* c) {
  const char* shape = c->text2;
  const char* options = c->text1;
  const uint16_t code_length = uint16_t(c->number3);
  return CreateImageMapHotspot(shape, nullptr, nullptr, nullptr, nullptr, 1, 1, options, code_length, HandedText(c), c);
}

[[nodiscard]] plat::STATUS WriteEnd(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                      ReemitRecord* out) {
  out->length = 0;
  return AppendCDRecord(record, signature, length, &c->writer);
}

}  // namespace

bool IsGraphicEnd(const cdrecord_info* node) {
  return node && IsEndRecord(node->record_type) && BegunSignature(node->data, node->record_length) == kSigGraphic;
}

[[nodiscard]] plat::STATUS PerformImageHotspot(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                                 ReemitRecord* out) {
  if (c->done || !IsEndRecord(signature)) return 0;
  const uint16_t closed = BegunSignature(record, length);
  plat::STATUS status = 0;
  if (closed == kSigGraphic) {
    // A graphic that has a map gets the area at that map's end.
    if (NextBeginsImageMap(c->node)) return 0;
    status = WriteEnd(record, signature, length, c, out);
    if (!status) status = AddArea(c);
  } else if (closed == kSigImageMap) {
    status = AddArea(c);
    if (!status) status = WriteEnd(record, signature, length, c, out);
  } else {
    return 0;
  }
  MarkItemModified(c);
  c->done = 1;
  return status;
}
