// Setting the text of a chunk's targets: the new text takes the place of the
// first text record, in its font, and the later text records go.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_insert.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_value_helpers.h"
#include "richtext/engine/action_values.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {


struct TextFont {
  uint8_t header[8];
  uint32_t colour;      // 24-bit RGB, 0 for none
  uint16_t high_bits;   // effect bits of the colour record
  bool Coloured() const { return colour || high_bits; }
};

// The first text record's font (the walk left it in the item's text
// template), with the action's font applied when the call gave one or the
// item's permanent pen is on; the colour goes to the state block.
TextFont NewTextFont(rtaction_info* c) {
  TextFont font{};
  std::memcpy(font.header, c->chunk->Item->Backend->TextTemplate, kTextChars);
  if (c->text2 || c->chunk->Item->PermanentPen) {
    uint32_t font_id = ReadDword(font.header + 4);
    ApplyFontSpec(&font_id, &font.colour, &font.high_bits, &c->fonts[0], &c->font_masks[0]);
    WriteDword(font.header + 4, font_id);
  }
  SessionGlobals* g = c->session->Globals;
  g->pending_colour = font.colour;
  g->text_colour_flags = font.high_bits;
  return font;
}

// After a table the paragraph goes on: a paragraph start and the reference
// the writer was waiting to write.
[[nodiscard]] plat::STATUS CloseTable(rtaction_info* c) {
  cdwriter_info& w = c->writer;
  if (!w.table_just_ended) return 0;
  if (plat::STATUS status = WriteParagraphStart(c)) return status;
  w.pending_pab_id = w.pending_ref_pab_id;
  w.table_just_ended = 0;
  w.pending_ref_pab_id = 0;
  const plat::STATUS status = WriteCurrentPabRef(c);
  w.pending_pab_id = 0;
  return status;
}

// The new text takes the run's direction (the signature of its record) as
// well as its font.
[[nodiscard]] plat::STATUS WriteNewText(rtaction_info* c, uint16_t run, const ValueText& text, const TextFont& font,
                                        bool empty_first) {
  cdwriter_info* w = &c->writer;
  if (empty_first)
    if (plat::STATUS status = AppendCDTextRun(run, "", 0, font.header, w)) return status;
  if (plat::STATUS status = CloseTable(c)) return status;
  if (font.Coloured())
    if (plat::STATUS status = AppendCDBegin(kSigText, 0, w)) return status;
  if (plat::STATUS status = AppendCDTextRun(run, text.bytes, uint16_t(text.length), font.header, w)) return status;
  MarkValueModified(c);
  if (!font.Coloured()) return 0;
  if (plat::STATUS status = AppendCDMarkerRecord(uint8_t(kSigColourMarker), font.colour, font.high_bits, w))
    return status;
  return AppendCDEnd(kSigText, 0, w);
}

}  // namespace

[[nodiscard]] plat::STATUS SetText(const uint8_t*, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  if (!IsTextSignature(s)) return 0;
  if (c->done) {
    // Later text goes; empty text records stay.
    if (length > kTextChars) out->length = 0;
    return 0;
  }
  ValueText text;
  if (plat::STATUS status = TakeValueText(c, &text)) return status;
  if (text.length > kLongestConvertible - kTextChars) return kStatusBadArgument;
  const TextFont font = NewTextFont(c);
  c->done = 1;
  out->length = 0;
  return WriteNewText(c, s, text, font, length == kTextChars);
}
