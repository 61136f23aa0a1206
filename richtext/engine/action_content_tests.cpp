// The read-only tests of what a chunk holds: whether its text is complex
// (more than one font, or paragraphs that are not plain), and whether it
// holds anything besides file attachments.
#include <cstring>

#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_structure.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

constexpr uint32_t kTextFontId = 4;        // face, attributes, colour, size
constexpr uint32_t kEmptyTextLength = 8;
constexpr uint8_t kPlainSizeLow = 8;       // a first run of 8 to 13 points fixes the plain font
constexpr uint8_t kPlainSizeHigh = 13;
constexpr uint16_t kInch = 1440;
constexpr uint16_t kListFlags = kPabFlagNumbered | kPabFlagBullet;
constexpr uint16_t kFileHotspotKinds[] = {4, 10};

[[nodiscard]] plat::STATUS Found(rtaction_info* c) {
  ++c->session->Globals->PropertyTruth;
  return kStatusNotFound;
}

bool TextDiffersFromActionFont(const uint8_t* record, rtaction_info* c) {
  FontSpec& font = c->fonts[0];
  const uint8_t* id = record + kTextFontId;
  if (font.point_size == 0 && id[3] >= kPlainSizeLow && id[3] <= kPlainSizeHigh) {
    font.point_size = id[3];
    font.face = id[0];
  }
  const uint8_t plain[4] = {font.face, font.attributes, font.colour, font.point_size};
  return std::memcmp(id, plain, sizeof plain) != 0;
}

bool ParagraphIsPlain(const uint8_t* record, uint32_t length) {
  if (RecordWord(record, length, kPabFlags) & kListFlags) return false;
  return RecordWord(record, length, kPabFirstLineMargin) == kInch && RecordWord(record, length, kPabLeftMargin) == kInch;
}

}  // namespace

bool IsFileHotspotBegin(const uint8_t* record, uint16_t signature, uint32_t length) {
  if (signature != kSigHotspotBegin && signature != kSigHotspotBeginV4) return false;
  const uint16_t kind = RecordWord(record, length, kHotspotKind);
  for (uint16_t file_kind : kFileHotspotKinds)
    if (kind == file_kind) return true;
  return false;
}

[[nodiscard]] plat::STATUS PerformComplexTextAction(const uint8_t* record, uint16_t signature, uint32_t length,
                                      rtaction_info* c, ReemitRecord*) {
  if (signature == kSigText && length > kEmptyTextLength) return TextDiffersFromActionFont(record, c) ? Found(c) : 0;
  if (signature == kSigPabDefinition) return ParagraphIsPlain(record, length) ? 0 : Found(c);
  if (signature == kSigText || signature == kSigParagraph || signature == kSigPabReference) return 0;
  return Found(c);
}

[[nodiscard]] plat::STATUS PerformOnlyAttachments(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c) {
  // A file attachment, from its hotspot's begin through its end, is passed over.
  if (IsFileHotspotBegin(record, signature, length)) {
    c->attachment_hotspot_open = 1;
    return 0;
  }
  if (c->attachment_hotspot_open) {
    if (signature == kSigHotspotEnd || signature == kSigHotspotEndV4) c->attachment_hotspot_open = 0;
    return 0;
  }
  if (IsStructureOnly(signature, length)) return 0;
  return Found(c);
}
