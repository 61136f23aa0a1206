// The inserting actions whose content the builders of rich text
// construction and the copy engine write: tables, fields, hotspots,
// resources, graphics, layers, links, copied rich text and table rows.
#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_insert.h"
#include "richtext/engine/action_inserts.h"
#include "richtext/engine/action_records.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/construct/construct.h"
#include "session/session.h"

#include <cstring>

namespace {

// Copies through the copy engine, which moves the walk's position: it is
// put back afterwards.
plat::STATUS CopyKeepingPlace(rtaction_info* c, int32_t selector) {
  const uint32_t walked = c->walked_records;
  cdrecord_info* node = c->node;
  const plat::STATUS status = CopyForeignRecords(c->chunk, c, selector);
  c->walked_records = walked;
  c->node = node;
  return status;
}

plat::STATUS CopyRichText(rtaction_info* c) {
  if (c->action_code == kActionAppendRTItem && c->number2)
    std::memcpy(c->found_pab, c->writer.current_pab, kPabRecordSize);
  return CopyKeepingPlace(c, c->number1);
}

bool NeedsLeadIn(uint16_t code) {
  return code == kActionAppendTable || code == kActionAppendViewAsTable || code == kActionAppendField ||
         code == kActionAppendResource || code == kActionAppendGraphic || code == kActionAppendLayer;
}

// The rows the chunk located become the record window that the copy engine
// copies.
plat::STATUS CopyLocatedRows(rtaction_info* c) {
  const SessionGlobals* g = c->session->Globals;
  c->window_first = g->first_result;
  c->window_last = g->last_result;
  return CopyKeepingPlace(c, 0);
}

}  // namespace

plat::STATUS InsertElement(rtaction_info* c, bool before) {
  const uint16_t code = c->action_code;
  if (before && NeedsLeadIn(code))
    if (plat::STATUS status = WriteLeadIn(c)) return status;
  const SessionGlobals* g = c->session->Globals;
  switch (code) {
    case kActionAppendLink:
      return AppendNotesLinkHotspot(c->text1, uint16_t(c->number1), c, 1);
    case kActionAppendRTChunk: case kActionAppendRTItem: case kActionAppendSubformBody:
    case kActionAppendFormBody: case kActionAppendPageBody:
      return CopyRichText(c);
    case kActionAppendViewAsTable:
      SetTableViewSwitch(0);
      return CreateTable(uint16_t(c->number1), uint16_t(c->number2), c);
    case kActionAppendTable:
      return CreateTable(uint16_t(c->number1), uint16_t(c->number2), c);
    case kActionAppendField:
      return AppendFieldRecords(c->text1, c->text2, 1, "Add", c);
    case kActionAppendHotspot:
      return CreateButton(g->hotspot_type, g->hotspot_flags, c->text2, uint16_t(c->number4), c->text1,
                          uint16_t(c->number3), c);
    case kActionAppendResource:
      return ImportImage(uint16_t(c->number1), uint16_t(c->number2), c->text1, c->text2, 0, c);
    case kActionAppendGraphic:
      return ApplyImageOptions(uint16_t(c->number1), c->text1, c->text2, c);
    case kActionAppendLayer:
      return CreateLayer(uint16_t(c->number1), c, c->text1, c->text2);
    default:
      return 0;
  }
}

void SetRowTargetDepth(rtaction_info* c) {
  const bool table = c->chunk->LastLevelType == CHUNK_TABLE;
  c->target_table_depth = table ? (c->table_depth > 0 ? c->table_depth - 1 : 0) : c->table_depth;
}

plat::STATUS InsertRows(uint16_t signature, rtaction_info* c, bool before) {
  if (before) return c->table_depth == c->target_table_depth ? CopyLocatedRows(c) : 0;
  if (c->done) return 0;
  const bool table_end = IsTableEndSignature(signature);
  const bool here = table_end ? c->target_table_depth == c->table_depth + 1
                              : c->target_table_depth == c->table_depth;
  return here ? CopyLocatedRows(c) : 0;
}
