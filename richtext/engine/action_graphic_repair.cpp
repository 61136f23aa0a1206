// The graphic actions: bitmaps converted to images, graphic data that
// belongs to no graphic removed, graphics repaired or checked by the copy
// code's repair, and displayed sizes set back to the image's own size.
#include <cstring>

#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_insert.h"
#include "richtext/engine/action_properties.h"
#include "richtext/records/records.h"
#include "format/record_layout.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

bool IsBitmapFollower(uint16_t s) {
  return s == kSigBitmapSegment || s == kSigBitmapColourTable || s == kSigBitmapPatternTable ||
         s == kSigBitmapTransparency;
}

// A bitmap whose header stays keeps its segments and tables; those of a
// converted bitmap are in the image written in its place.
[[nodiscard]] plat::STATUS ConvertBitmap(uint16_t s, rtaction_info* c, ReemitRecord* out) {
  if (IsBitmapFollower(s)) {
    if (!c->bitmap_kept) out->length = 0;
    return 0;
  }
  if (s != kSigBitmapHeader) return 0;
  const cdrecord_info* previous = c->node ? c->node->prev : nullptr;
  c->bitmap_kept = 1;
  if (previous && previous->record_type == kSigStorageLink) return 0;
  const plat::STATUS status = ConvertBitmapToMemory(c, c->node);
  if (status) {
    LogText(status, "Unable to convert bitmap graphic");
    return 0;
  }
  c->bitmap_kept = 0;
  out->length = 0;
  return 0;
}

// The records a graphic data record may follow.
bool MayFollow(uint16_t s, uint16_t previous, bool first) {
  switch (s) {
    case kSigImageHeader:
    case kSigMetafileHeader:
      return first || previous == kSigGraphic;
    case kSigMetafileSegment:
    case kSigBitmapHeader:
      return previous == kSigGraphic || previous == kSigMetafileHeader || previous == kSigMetafileSegment;
    case kSigBitmapSegment:
      return previous == kSigGraphic || previous == kSigBitmapHeader || previous == kSigMetafileSegment;
    case kSigBitmapColourTable:
      return previous == kSigBitmapSegment || previous == kSigBitmapHeader;
    case kSigBitmapPatternTable:
      return previous == kSigBitmapHeader || previous == kSigBitmapSegment || previous == kSigBitmapColourTable;
    default:
      return true;
  }
}

bool IsPictureData(uint16_t s) {
  return s == kSigMetafileHeader || s == kSigMetafileSegment || s == kSigBitmapHeader || s == kSigBitmapSegment ||
         s == kSigBitmapColourTable || s == kSigBitmapPatternTable || s == kSigImageHeader ||
         s == kSigImageSegment;
}

bool InOrphanRun(uint16_t orphan, uint16_t s) {
  if (orphan == kSigMetafileSegment) return s == kSigMetafileSegment;
  return IsPictureData(s);
}

// An orphan is dropped with the graphic data that runs on after it.
void DropOrphan(uint16_t s, rtaction_info* c, ReemitRecord* out) {
  out->length = 0;
  ++c->session->Globals->PropertyTruth;
  for (const cdrecord_info* n = c->node ? c->node->next : nullptr; n && InOrphanRun(s, n->record_type); n = n->next)
    c->skip_through = n->record_number;
}

// The last record of the picture data that follows the graphic's node.
uint32_t LastPictureRecord(const cdrecord_info* graphic) {
  uint32_t last = graphic->record_number;
  for (const cdrecord_info* n = graphic->next; n && (IsPictureData(n->record_type) ||
                                                     n->record_type == kSigBitmapTransparency ||
                                                     n->record_type == kSigImageExtension);
       n = n->next)
    last = n->record_number;
  return last;
}

// The repair writes the graphic with its data; a graphic it could not
// write stays, with its records, as it was: none of them is taken for an
// orphan (a bitmap's second segment follows its first one).
[[nodiscard]] plat::STATUS RepairGraphic(const uint8_t* r, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  const WriterPlace place = CurrentWriterPlace(&c->writer);
  const uint32_t skip = c->skip_through;
  const plat::STATUS status = RepairGraphics(r, s, length, c);
  if (status && place == CurrentWriterPlace(&c->writer)) {
    c->skip_through = skip;
    if (c->node) c->graphic_kept_through = LastPictureRecord(c->node);
    return 0;
  }
  out->length = 0;
  return 0;
}

[[nodiscard]] plat::STATUS FixupGraphics(const uint8_t* r, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  if (s == kSigGraphic) return RepairGraphic(r, s, length, c, out);
  if (c->node && c->node->record_number <= c->graphic_kept_through) return 0;
  const cdrecord_info* previous = c->node ? c->node->prev : nullptr;
  if (!MayFollow(s, previous ? previous->record_type : 0, !previous)) DropOrphan(s, c, out);
  return 0;
}

// The displayed size in pixels: pixels from version 2 with the pixel flag,
// else twips at 96 pixels per 1,440.
double DisplayedPixels(const uint8_t* graphic, uint16_t value) {
  const bool pixels = graphic[graphic::kVersion] >= graphic::kVersion2 &&
                      (graphic[graphic::kFlags] & graphic::kInPixels);
  return pixels ? value : value * 96.0 / 1440.0;
}

// A natural side times the factor, cut to a whole number; a side larger
// than the record's word can hold stays at the largest it holds.
uint16_t ScaledSide(uint16_t natural, double factor) {
  const double scaled = natural * factor;
  return scaled >= 0xFFFF ? uint16_t(0xFFFF) : uint16_t(scaled);
}

bool NaturalSize(const cdrecord_info* next, uint16_t* width, uint16_t* height) {
  if (!next) return false;
  if (next->record_type == kSigImageHeader && next->record_length >= image_header::kHeight + 2) {
    *width = ReadWord(next->data + image_header::kWidth);
    *height = ReadWord(next->data + image_header::kHeight);
    return true;
  }
  if (next->record_type == kSigBitmapHeader && next->record_length >= bitmap_header::kHeight + 2) {
    *width = ReadWord(next->data + bitmap_header::kWidth);
    *height = ReadWord(next->data + bitmap_header::kHeight);
    return true;
  }
  return false;
}

[[nodiscard]] plat::STATUS ResetDimensions(const uint8_t* r, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  if (length < graphic::kFlags + 1) return 0;
  auto* graphic = static_cast<uint8_t*>(TARNO_ALLOC(c->session, length + 1, 1));
  if (!graphic) return kStatusOutOfMemory;
  std::memcpy(graphic, r, length);
  out->data = graphic;
  out->replacement = graphic;
  MarkItemModified(c);
  WriteWord(graphic + graphic::kResized, 0);
  uint16_t width = 0;
  uint16_t height = 0;
  if (!NaturalSize(c->node ? c->node->next : nullptr, &width, &height)) return 0;
  const uint16_t shown_width = ReadWord(graphic + graphic::kDestWidth);
  const uint16_t shown_height = ReadWord(graphic + graphic::kDestHeight);
  double factor = 1.0;
  if (shown_width && !shown_height && width) factor = DisplayedPixels(graphic, shown_width) / width;
  if (shown_height && !shown_width && height) factor = DisplayedPixels(graphic, shown_height) / height;
  WriteWord(graphic + graphic::kDestWidth, ScaledSide(width, factor));
  WriteWord(graphic + graphic::kDestHeight, ScaledSide(height, factor));
  WriteWord(graphic + graphic::kResized, 1);
  graphic[graphic::kVersion] = graphic::kVersion2;
  graphic[graphic::kFlags] |= graphic::kInPixels;
  return 0;
}

}  // namespace

[[nodiscard]] plat::STATUS PerformGraphicRepair(const uint8_t* r, uint16_t s, uint32_t length, rtaction_info* c,
                                  ReemitRecord* out) {
  switch (c->action_code) {
    case kActionConvertBitmaps: return ConvertBitmap(s, c, out);
    case kActionFixupGraphics: return FixupGraphics(r, s, length, c, out);
    case kActionVerifyGraphics: return s == kSigGraphic ? RepairGraphics(r, s, length, c) : 0;
    case kActionResetGraphicDims: return s == kSigGraphic ? ResetDimensions(r, length, c, out) : 0;
    default: return 0;
  }
}
