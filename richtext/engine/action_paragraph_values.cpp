// Paragraph-definition values of a chunk's targets: the paragraph style as
// text, the hide formula, the paragraph ID, the style name, the outer
// margins, and short definitions extended to their full length.
#include <cstring>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_value_helpers.h"
#include "richtext/engine/action_values.h"
#include "format/record_layout.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

// The definition in force for a reference: the nearest definition of its ID
// before it, else the one the walk tracked.
void TakeReferencedDefinition(const uint8_t* record, uint32_t length, rtaction_info* c) {
  const uint16_t id = RecordWord(record, length, kPabRefId);
  // The search starts at the node being walked and goes backwards, so when an ID is defined twice
  // the later definition wins. With no match, current_pab stays as it was.
  for (const cdrecord_info* node = c->node; node; node = node->prev) {
    if (node->record_type != kSigPabDefinition || RecordWord(node->data, node->record_length, kPabId) != id)
      continue;
    // Clearing first matters for a definition shorter than kPabRecordSize: its missing tail then
    // reads as zeros, not as bytes of the previous definition.
    std::memset(c->writer.current_pab, 0, kPabRecordSize);
    std::memcpy(c->writer.current_pab, node->data, node->record_length < kPabRecordSize ? node->record_length : kPabRecordSize);
    return;
  }
}

// A stored right margin of 0 counts as unset, but a left margin of 0 is a real minimum, so the
// left side needs its own seen flag. Left margins 1440, 0, 720 give 0.
void UpdateMargins(uint16_t left, uint16_t right, rtaction_info* c) {
  if (!c->max_right_margin || right > c->max_right_margin) c->max_right_margin = right;
  if (!c->left_margin_seen || left < c->min_left_margin) c->min_left_margin = left;
  c->left_margin_seen = 1;
}

}  // namespace

// The first definition or reference met gives the answer, and done makes later records return
// early. A reference also replaces the writer's current_pab when its definition is found among the
// earlier nodes.
[[nodiscard]] plat::STATUS DescribeParagraphStyle(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                                    ReemitRecord*) {
  if (c->done || (s != kSigPabDefinition && s != kSigPabReference)) return 0;
  uint8_t definition[kPabRecordSize] = {};
  if (s == kSigPabReference) {
    TakeReferencedDefinition(record, length, c);
    std::memcpy(definition, c->writer.current_pab, kPabRecordSize);
  } else {
    std::memcpy(definition, record, length < kPabRecordSize ? length : kPabRecordSize);
  }
  char text[kScratchTextSize] = "";
  DescribeParagraphDefinition(nullptr, reinterpret_cast<const CDPABDEFEXT*>(definition), text, kScratchTextSize,
                              c->number2, uint16_t(c->number1));
  c->answer->third.Put(text);
  c->done = 1;
  return 0;
}

[[nodiscard]] plat::STATUS ReadHideFormula(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  // The length test keeps the subtraction below from wrapping. A record that ends exactly at
  // kHideFormulaCode passes and answers with zero bytes of formula.
  if (c->done || s != kSigHideFormula || length < kHideFormulaCode) return 0;
  AnswerLongText(c, record + kHideFormulaCode, length - kHideFormulaCode);
  c->done = 1;
  return 0;
}

[[nodiscard]] plat::STATUS ReadParagraphId(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done) return 0;
  uint32_t offset = 0;
  if (s == kSigPabReference) offset = kPabRefId;
  if (s == kSigStyleName) offset = style_name_record::kId;
  if (s == kSigPabDefinition) offset = kPabId;
  // Offset 0 doubles as "not a record with an ID", so the three ID offsets must stay nonzero. A
  // matching record too short for its ID stores 0 and still ends the search.
  if (!offset) return 0;
  c->session->Globals->PABID = RecordWord(record, length, offset);
  c->done = 1;
  return 0;
}

[[nodiscard]] plat::STATUS ReadStyleName(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done || s != kSigStyleName) return 0;
  const char* name = length > style_name_record::kText ? reinterpret_cast<const char*>(record) + style_name_record::kText : "";
  const uint32_t available = length > style_name_record::kText ? length - style_name_record::kText : 0;
  // The name ends at its first zero byte or at the end of the record, whichever comes first, so an
  // unterminated name is not read past the record.
  AnswerShortText(&c->answer->first, name, uint32_t(strnlen(name, available)));
  c->done = 1;
  return 0;
}

// Unlike the readers above, this neither tests nor sets done, so each cell and definition it is
// given can widen the range. A record too short for its left margin counts as 0 and pulls the
// minimum down to 0.
[[nodiscard]] plat::STATUS GatherOuterMargins(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                                ReemitRecord*) {
  if (IsTableCellSignature(s))
    UpdateMargins(RecordWord(record, length, table_cell::kLeft), RecordWord(record, length, table_cell::kRight), c);
  else if (s == kSigPabDefinition)
    UpdateMargins(RecordWord(record, length, kPabLeftMargin), RecordWord(record, length, kPabRightMargin), c);
  return 0;
}

[[nodiscard]] plat::STATUS ExpandParagraphDefinition(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                                       ReemitRecord* out) {
  if (s != kSigPabDefinition || length >= kPabRecordSize) return 0;
  uint8_t* pab = c->writer.current_pab;
  std::memset(pab, 0, kPabRecordSize);
  std::memcpy(pab, record, length);
  // The copied header still holds the short length, so the word at 2 is rewritten to match the
  // size appended below.
  WriteWord(pab + 2, uint16_t(kPabRecordSize));
  // Flags the record already had are kept; if it ended before this word, the zeroed buffer
  // supplies 0.
  WriteWord(pab + kPabFlags2, uint16_t(ReadWord(pab + kPabFlags2) | kPabExtended));
  WriteDword(pab + kPabValue82, 1);
  WriteDword(pab + kPabValue86, 4);
  // Length 0 drops the short original, and the append below puts the full-size definition in its
  // place; without this both would be written.
  out->length = 0;
  MarkValueModified(c);
  return AppendCDRecord(pab, kSigPabDefinition, kPabRecordSize, &c->writer);
}
