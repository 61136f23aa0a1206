// Shared pieces of the inserting actions.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_insert.h"
#include "richtext/records/records.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

// Supplies the pieces that inserting actions put into the output through c->writer: fonts,
// paragraph starts, definitions, references and text. The writer's current_pab and current_pab_ref
// carry the paragraph state from one call to the next. WriteNewParagraphDefinition only changes
// the stored reference, so WriteCurrentPabRef must follow for it to reach the output.
// BuildTextFont can leave a colour in the session that WriteColouredText then reads, so they run
// in that order.
bool InsertsBefore(const rtaction_info* c) { return c->chunk && c->chunk->AppendFlag == 0; }

bool TextFontApplies(const rtaction_info* c, bool pen_only) {
  const KavelRTItem* item = c->chunk->Item;
  if (item->PermanentPen) return true;
  const char* font_specs = c->text2;  // the text actions' own font
  return !pen_only && font_specs != nullptr;
}

void BuildTextFont(rtaction_info* c, bool apply, uint8_t header[kTextChars]) {
  // The font goes into a copy, so the item's template stays as it was for the next text.
  std::memcpy(header, c->chunk->Item->Backend->TextTemplate, kTextChars);
  WriteWord(header, kSigText);
  WriteWord(header + kRecordLengthField, kTextChars);
  if (!apply) return;
  SessionGlobals* g = c->session->Globals;
  uint32_t font_id = ReadDword(header + kTextFont);
  uint32_t rgb = g->pending_colour;
  uint16_t high_bits = 0;
  // The colour already pending goes in as the starting value, and whatever comes back replaces it
  // for the whole session.
  ApplyFontSpec(&font_id, &rgb, &high_bits, &c->fonts[0], &c->font_masks[0]);
  WriteDword(header + kTextFont, font_id);
  g->pending_colour = rgb;
}

[[nodiscard]] plat::STATUS WriteParagraphStart(rtaction_info* c) {
  return AppendCDRecord(c->paragraph_record, kSigParagraph, sizeof c->paragraph_record, &c->writer);
}

[[nodiscard]] plat::STATUS WriteCurrentPab(rtaction_info* c) {
  const uint16_t length = SettleParagraphDefinitionLength(c->writer.current_pab);
  return AppendCDRecord(c->writer.current_pab, kSigPabDefinition, length, &c->writer);
}

[[nodiscard]] plat::STATUS WriteCurrentPabRef(rtaction_info* c) {
  return AppendCDRecord(c->writer.current_pab_ref, kSigPabReference, sizeof c->writer.current_pab_ref,
                        &c->writer);
}

[[nodiscard]] plat::STATUS WriteNewParagraphDefinition(rtaction_info* c, uint8_t* pab) {
  uint16_t id = 0;
  // With no ID left, nothing is written and the reference still names the earlier definition.
  if (!TakeNextParagraphId(c, &id)) return kStatusBadStructure;
  WriteWord(pab + kPabId, id);
  const uint16_t length = SettleParagraphDefinitionLength(pab);
  if (plat::STATUS status = AppendCDRecord(pab, kSigPabDefinition, length, &c->writer)) return status;
  // Changed only after the append succeeds, so a failed write does not leave the reference naming
  // a definition that was not written.
  WriteWord(c->writer.current_pab_ref + kPabRefId, id);
  return 0;
}

[[nodiscard]] plat::STATUS WriteColouredText(rtaction_info* c, const char* text, uint16_t length,
                               const uint8_t header[kTextChars]) {
  const SessionGlobals* g = c->session->Globals;
  // A pending colour of 0 counts as none, and the text is then written without a group.
  if (!g->pending_colour) return AppendCDText(text, length, header, &c->writer);
  plat::STATUS status = AppendCDBegin(kSigText, 0, &c->writer);
  if (!status) status = AppendCDText(text, length, header, &c->writer);
  if (!status) status = AppendCDMarkerRecord(uint8_t(kSigColourMarker), g->pending_colour, g->ColorIndex, &c->writer);
  if (!status) status = AppendCDEnd(kSigText, 0, &c->writer);
  return status;
}

[[nodiscard]] plat::STATUS WriteLeadIn(rtaction_info* c) {
  if (c->walked_records != 1) return 0;
  if (plat::STATUS status = WriteParagraphStart(c)) return status;
  uint8_t header[kTextChars];
  DefaultFontHeader(c, header);
  return AppendCDText("", 0, header, &c->writer);
}

[[nodiscard]] plat::STATUS WriteEmptyTextInLastFont(rtaction_info* c) {
  uint8_t header[kTextChars];
  BuildTextFont(c, false, header);
  return AppendCDText("", 0, header, &c->writer);
}

void MarkItemModified(rtaction_info* c) { c->chunk->Item->Modified = 1; }

cdrecord_info* NodeBeforeCurrent(const rtaction_info* c) {
  if (c->node) return c->node->prev;
  const rtbody_info* list = c->chunk->Item->Backend->records;
  cdrecord_info* node = list ? (list->last_record ? list->last_record : list->first_record) : nullptr;
  while (node && node->next && node->next->record_length) node = node->next;
  // Null for an empty list. The loop above stops ahead of a node whose record length is 0, so such
  // a node is not returned unless it was the starting one.
  return node;
}
