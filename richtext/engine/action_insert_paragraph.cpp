// AppendParagraph and InsertParagraph at a target: a paragraph start, a new
// paragraph definition made from the one in force and the parsed paragraph
// string (hidden by a compiled formula when one is given), its reference
// and an empty text run.
#include <cstring>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_insert.h"
#include "richtext/engine/action_inserts.h"
#include "richtext/construct/construct.h"
#include "richtext/records/records.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"

namespace {

inline constexpr uint16_t kHiddenByFormula = 0x0800;

void ApplyParagraphString(rtaction_info* c, CDPABDEFEXT* pab) {
  pabstring_info* p = &c->paragraph_change;
  AdjustParagraphDefinition(pab, &p->definitions[0], p->flags_set, p->flags_clear, p->flags2_set,
                            p->flags2_clear, p->flags3_set, p->flags3_clear, p->list_set[0],
                            p->list_clear[0], p->shift_left_offset, p->shift_right_offset,
                            p->shift_left_percent, p->shift_right_percent, p->markers[0],
                            uint32_t(c->implied_properties), 0);
}

}  // namespace

[[nodiscard]] plat::STATUS InsertParagraph(rtaction_info* c, bool before) {
  const bool first_record = c->walked_records == 1;
  if (!before || !first_record)
    if (plat::STATUS status = WriteParagraphStart(c)) return status;
  const std::string_view formula = HandedText(c);
  const uint16_t formula_length = uint16_t(formula.size());
  alignas(4) uint8_t pab[kPabRecordSize];
  std::memcpy(pab, c->writer.current_pab, sizeof pab);
  CDPABDEFEXT* definition = reinterpret_cast<CDPABDEFEXT*>(pab);
  ApplyParagraphString(c, definition);
  if (formula_length) definition->Flags = uint16_t(definition->Flags | kHiddenByFormula);
  if (plat::STATUS status = WriteNewParagraphDefinition(c, pab)) return status;
  if (formula_length) {
    c->hide_pab_id = c->max_pab_id;
    if (plat::STATUS status = WriteHideFormulaRecord(c->hide_pab_id, formula.data(), formula_length, &c->writer))
      return status;
  }
  if (plat::STATUS status = WriteCurrentPabRef(c)) return status;
  uint8_t header[kTextChars];
  BuildTextFont(c, TextFontApplies(c, false), header);
  // The methods ask for no characters: the run is empty.
  if (plat::STATUS status = AppendCDText("", 0, header, &c->writer)) return status;
  if (before && first_record) return WriteParagraphStart(c);
  return 0;
}
