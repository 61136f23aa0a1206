// The inserting actions whose content the builders of rich text
// construction and the copy engine write: tables, fields, hotspots,
// resources, graphics, layers, links, copied rich text and table rows.
#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_insert.h"
#include "richtext/engine/action_inserts.h"
#include "richtext/records/records.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/construct/construct.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

#include <cstring>

namespace {

// Copies through the copy engine, which moves the walk's position: it is
// put back afterwards.
[[nodiscard]] plat::STATUS CopyKeepingPlace(rtaction_info* c, int32_t selector) {
  // Both values must be saved together: WriteLeadIn tests the count and NodeBeforeCurrent starts
  // from the node.
  const uint32_t walked = c->walked_records;
  cdrecord_info* node = c->node;
  const plat::STATUS status = CopyForeignRecords(c->chunk, c, selector);
  c->walked_records = walked;
  // Put back before the status is returned, so a failed copy leaves the walk in place too.
  c->node = node;
  return status;
}

// Number 1 is the paragraph definition ID the copy starts under; for
// AppendRTItem number 2 asks to keep the paragraph definition in force.
[[nodiscard]] plat::STATUS CopyRichText(rtaction_info* c) {
  const int32_t pab_id = c->number1;
  const bool keep_paragraph = c->action_code == kActionAppendRTItem && c->number2;
  // Taken before the copy starts, while current_pab is still the definition at the insertion
  // point.
  if (keep_paragraph) std::memcpy(c->found_pab, c->writer.current_pab, kPabRecordSize);
  return CopyKeepingPlace(c, pab_id);
}

bool NeedsLeadIn(uint16_t code) {
  // Links, hotspots and copied rich text are not listed, so they start at the target without a
  // paragraph start or empty text of their own.
  return code == kActionAppendTable || code == kActionAppendViewAsTable || code == kActionAppendField ||
         code == kActionAppendResource || code == kActionAppendGraphic || code == kActionAppendLayer;
}

}  // namespace

// The rows the chunk located become the record window that the copy engine
// copies.
[[nodiscard]] plat::STATUS CopyLocatedRows(rtaction_info* c) {
  const SessionGlobals* g = c->session->Globals;
  // The window is overwritten on each call with the range held in the session, so that range must
  // be set before this runs.
  c->window_first = g->TargetFirstRecord;
  c->window_last = g->TargetLastRecord;
  return CopyKeepingPlace(c, 0);
}

[[nodiscard]] plat::STATUS InsertElement(rtaction_info* c, bool before) {
  const uint16_t code = c->action_code;
  if (before && NeedsLeadIn(code))
    if (plat::STATUS status = WriteLeadIn(c)) return status;
  const SessionGlobals* g = c->session->Globals;
  // The numbers and texts of the context change meaning with the action: number1 is a text length
  // for a link, a column count for a table and a stacking index for a layer.
  switch (code) {
    case kActionAppendLink: {
      const char* link_text = c->text1;
      const uint16_t link_text_length = uint16_t(c->number1);
      return AppendNotesLinkHotspot(link_text, link_text_length, c, 1);
    }
    case kActionAppendRTChunk: case kActionAppendRTItem: case kActionAppendSubformBody:
    case kActionAppendFormBody: case kActionAppendPageBody:
      return CopyRichText(c);
    case kActionAppendViewAsTable:
    case kActionAppendTable: {
      // Only the view form touches the switch, and it does so before CreateTable runs.
      if (code == kActionAppendViewAsTable) SetTableViewSwitch(0);
      const uint16_t columns = uint16_t(c->number1);
      const uint16_t rows = uint16_t(c->number2);
      return CreateTable(columns, rows, c, HandedText(c));
    }
    case kActionAppendField: {
      const char* definition = c->text1;
      const char* properties = c->text2;
      return AppendFieldRecords(definition, properties, 1, "Add", c);
    }
    case kActionAppendHotspot: {
      const char* properties = c->text1;
      const uint16_t properties_length = uint16_t(c->number3);
      const char* label = c->text2;
      const uint16_t label_length = uint16_t(c->number4);
      // Both kinds come from the session's globals and not from the action's own fields, so they
      // must be set before the action is performed.
      return CreateButton(g->HotspotKind, g->HotspotCodeKind, label, label_length, properties, properties_length,
                          HandedText(c), c);
    }
    case kActionAppendResource: {
      const uint16_t image_kind = uint16_t(c->number1);
      const uint16_t design_class = uint16_t(c->number2);
      const char* resource_name = c->text1;
      const char* options = c->text2;
      return ImportImage(image_kind, design_class, resource_name, options, 0, c);
    }
    case kActionAppendGraphic: {
      const uint16_t source_kind = uint16_t(c->number1);
      const char* source = c->text1;
      const char* options = c->text2;
      return ApplyImageOptions(source_kind, source, options, c);
    }
    case kActionAppendLayer: {
      const uint16_t z_index = uint16_t(c->number1);
      const char* properties = c->text1;
      const char* position = c->text2;
      return CreateLayer(z_index, c, properties, position, HandedText(c));
    }
    default:
      // A code without a case writes nothing and still counts as success.
      return 0;
  }
}

// Fixes the depth at which InsertRows will act. When the chunk ends at a table, the depth is one
// less than the current one, so 2 gives 1, and 0 stays 0. For other chunk types the current depth
// is kept.
void SetRowTargetDepth(rtaction_info* c) {
  const bool table = c->chunk->LastLevelType == CHUNK_TABLE;
  c->target_table_depth = table ? (c->table_depth > 0 ? c->table_depth - 1 : 0) : c->table_depth;
}

[[nodiscard]] plat::STATUS InsertRows(uint16_t signature, rtaction_info* c, bool before) {
  // A depth that does not match is no error: status 0 lets the walk go on without rows being
  // written, so rows of nested tables are passed over.
  if (before) return c->table_depth == c->target_table_depth ? CopyLocatedRows(c) : 0;
  if (c->done) return 0;
  const bool table_end = IsTableEndSignature(signature);
  // At a table end the match is one level lower than elsewhere. With a target depth of 1, a table
  // end matches at table_depth 0, and other records match at 1.
  const bool here = table_end ? c->target_table_depth == c->table_depth + 1
                              : c->target_table_depth == c->table_depth;
  return here ? CopyLocatedRows(c) : 0;
}
