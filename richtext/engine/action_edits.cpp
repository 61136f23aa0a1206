// The element family's bodies by action code: the text, font, paragraph,
// replacement, removal and link edits; codes without a body pass the records
// on unchanged.
#include "richtext/engine/action.h"
#include "richtext/engine/action_edits.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_inserts.h"
#include "richtext/engine/action_properties.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_render.h"
#include "richtext/engine/action_structure.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"

bool IsTextGroupRecord(const uint8_t* record, uint16_t signature, uint32_t length) {
  if (signature == kSigText || signature == kSigTextCompanion) return true;
  return signature == kSigBegin && BegunSignature(record, length) == kSigText;
}

[[nodiscard]] plat::STATUS HandTextGroupOn(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                             ReemitRecord* out) {
  const plat::STATUS status = ApplyTextActionToRecord(record, signature, length, c);
  // A group without a text record has nothing the text step could change:
  // it stays as it is.
  if (status == kStatusBadInput) return 0;
  out->length = 0;
  return status;
}

[[nodiscard]] plat::STATUS PerformElementAction(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                                  ReemitRecord* out) {
  switch (c->action_code) {
    case kActionGetTargetProperties:
      return PerformGetTargetProperties(record, signature, length, c);
    case kActionSetTargetProperties:
      return PerformSetTargetProperties(record, signature, length, c, out);
    case kActionContainsText:
    case kActionChangeFont:
    case kActionHighlight:
    case kActionHighlightText:
    case kActionFontInUse:
      return PerformTextAttributeAction(record, signature, length, c, out);
    case kActionChangeParagraph:
      return PerformChangeParagraph(record, signature, length, c, out);
    case kActionReplaceText:
    case kActionUserReplaceText:
      return PerformReplaceText(record, signature, length, c, out);
    case kActionUserActOnText:
      return PerformUserActOnText(record, signature, length, c, out);
    case kActionRemove:
    case kActionRemoveHotspots:
    case kActionRemoveLinks:
    case kActionRemoveSections:
      return PerformRemoval(record, signature, length, c, out);
    case kActionChangeDoclinks:
      return PerformChangeDoclinks(record, signature, length, c, out);
    case kActionLinkByData:
      return PerformLinkByData(record, signature, length, c, out);
    case kActionMakeLink:
    case kActionMakeLinkByData:
      return PerformMakeLink(record, signature, length, c, out);
    case kActionGenerateXML:
      return MarkRenderRange(c);
    case kActionAppendRow: case kActionSetCellBorders: case kActionSetCellColor: case kActionSort:
    case kActionSortByRow: case kActionMergeCells: case kActionSplitCells: case kActionGetCellBorder:
    case kActionChangeTable: case kActionGetTableProperties:
      return PerformTableEdit(record, signature, length, c, out);
    case kActionGetHTMLValue: case kActionSetHTMLValue:
      return PerformHtmlValueAction(record, signature, length, c, out);
    case kActionRemoveFields: case kActionUserModifyField:
      return PerformFieldEdit(record, signature, length, c, out);
    case kActionExportGraphic:
      return PerformGraphicExport(record, signature, length, c);
    case kActionSetImageHotspot:
      return PerformImageHotspot(record, signature, length, c, out);
    case kActionLinkMatching:
      return PerformLinkMatching(record, signature, length, c, out);
    default:
      // Codes without a branch do nothing here: read-only actions, the
      // edits done at the target's edges (inserting actions, sections, text
      // values), and the methods whose handler writes nothing (property and
      // resource changes, XML and MIME parts). Every record passes on
      // unchanged.
      return 0;
  }
}
