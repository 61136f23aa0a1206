// Fonts of text and of the records that carry one: ContainsText, ChangeFont,
// Highlight, HighlightText and FontInUse. The characters of text runs are
// the text step's (ApplyTextActionToRecord); here the records are sorted out
// and the fonts of buttons and section bars are changed.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_edits.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_insert.h"
#include "richtext/records/records.h"
#include "richtext/construct/construct.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

inline constexpr uint32_t kSectionBarFont = 8;

[[nodiscard]] plat::STATUS ContainsText(uint16_t signature, uint32_t length, rtaction_info* c) {
  if (!IsTextSignature(signature) || length <= kTextChars) return 0;
  ++c->session->Globals->PropertyTruth;
  return kStatusNotFound;  // ends the walk: the answer is known
}

// Where a record other than text keeps its font; 0 for none.
uint32_t FontOffset(uint16_t signature) {
  if (signature == kSigSectionTitle) return kSectionBarFont;
  if (signature == kSigButton) return kButtonFont;
  return 0;
}

// The record in a pool block of its own, to be changed and re-emitted.
uint8_t* CopyForChange(const uint8_t* record, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  auto* copy = static_cast<uint8_t*>(TARNO_ALLOC(c->session, length, 0));
  if (!copy) return nullptr;
  std::memcpy(copy, record, length);
  out->data = copy;
  out->replacement = copy;
  return copy;
}

// A button or section bar whose font matches gets the action font. A colour
// the font names is kept in a colour marker after the record, inside a
// BEGIN/END group of its own unless the record already stands in one; there
// the marker right after the record takes the colour, or one is written.
[[nodiscard]] plat::STATUS ChangeElementFont(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                               ReemitRecord* out) {
  const uint32_t at = FontOffset(signature);
  if (!at || at + 4 > length) return 0;
  uint32_t font_id = ReadDword(record + at);
  if (!FontMatchesSpec(font_id, &c->fonts[1], &c->font_masks[1])) return 0;
  uint32_t rgb = 0;
  uint16_t high_bits = 0;
  ApplyFontSpec(&font_id, &rgb, &high_bits, &c->fonts[0], &c->font_masks[0]);
  uint8_t* copy = CopyForChange(record, length, c, out);
  if (!copy) return kStatusOutOfMemory;
  WriteDword(copy + at, font_id);
  MarkItemModified(c);
  const bool coloured = signature == kSigButton ? rgb != 0 : (rgb != 0 || high_bits != 0);
  const cdrecord_info* previous = c->node ? c->node->prev : nullptr;
  if (!coloured || !previous) return 0;
  cdwriter_info* w = &c->writer;
  const bool grouped = previous->record_type == kSigBegin;
  plat::STATUS status = grouped ? 0 : AppendCDBegin(signature, 0, w);
  if (!status) status = AppendCDRecord(copy, signature, length, w);
  if (!status) status = AppendCDMarkerRecord(uint8_t(kSigColourMarker), rgb, high_bits, w);
  if (!status && !grouped) status = AppendCDEnd(signature, 0, w);
  // The group's old marker gives way to the new one.
  const cdrecord_info* next = c->node->next;
  if (grouped && next && next->record_length && next->record_type == kSigColourMarker)
    c->skip_through = next->record_number;
  out->length = 0;
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS PerformTextAttributeAction(const uint8_t* record, uint16_t signature, uint32_t length,
                                        rtaction_info* c, ReemitRecord* out) {
  switch (c->action_code) {
    case kActionContainsText:
      return ContainsText(signature, length, c);
    case kActionFontInUse:
      if (c->done || !IsTextGroupRecord(record, signature, length)) return 0;
      return HandTextGroupOn(record, signature, length, c, out);
    case kActionHighlightText:
      if (!IsTextGroupRecord(record, signature, length)) return 0;
      return HandTextGroupOn(record, signature, length, c, out);
    default: {  // ChangeFont and Highlight
      if (IsTextGroupRecord(record, signature, length)) return HandTextGroupOn(record, signature, length, c, out);
      const int32_t include_non_text = c->number1;
      if (!include_non_text) return 0;
      return ChangeElementFont(record, signature, length, c, out);
    }
  }
}
