// Which inserting action writes what at the edge of a target.
#include "richtext/engine/action.h"
#include "richtext/engine/action_inserts.h"
#include "richtext/model/action_context.h"

// Decides which action codes are insertions and sends each to the function that writes its
// content. Codes without a case in WriteInsertedContent go to InsertElement, which switches on the
// code again. A new action therefore needs an entry in IsInsertingAction and a case in one of
// those two switches.
bool IsInsertingAction(uint16_t code) {
  switch (code) {
    case kActionAppendAnchor: case kActionAppendImportFile: case kActionAppendLink:
    case kActionAppendNewLines: case kActionAppendRow: case kActionAppendRTChunk:
    case kActionAppendRTItem: case kActionAppendSubformBody: case kActionAppendTable:
    case kActionAppendTabs: case kActionAppendText: case kActionAppendPageBreak:
    case kActionAppendField: case kActionAppendParagraph: case kActionAppendHotspot:
    case kActionAppendResource: case kActionAppendGraphic: case kActionAppendLayer:
    case kActionAppendViewAsTable: case kActionAppendHTML: case kActionAppendFormBody:
    case kActionAppendPageBody: case kActionAppendFileAttachment:
      return true;
    default:
      return false;
  }
}

[[nodiscard]] plat::STATUS WriteInsertedContent(const uint8_t* record, uint16_t signature, uint32_t length,
                                  rtaction_info* c, bool before) {
  switch (c->action_code) {
    case kActionAppendText: return InsertText(record, signature, length, c, before);
    // The side is not passed on: the same records are written before and after a target.
    case kActionAppendNewLines: case kActionAppendTabs: return InsertNewLinesOrTabs(c);
    case kActionAppendAnchor: return InsertAnchor(c, before);
    case kActionAppendPageBreak: return InsertPageBreak(c);
    case kActionAppendParagraph: return InsertParagraph(c, before);
    case kActionAppendImportFile: return InsertImportedFile(c);
    case kActionAppendHTML: return InsertHTML(c);
    case kActionAppendFileAttachment: return InsertFileAttachment(c);
    // Rows also need the signature, because behind a target the table depth is compared
    // differently at a table end.
    case kActionAppendRow: return InsertRows(signature, c, before);
    default: return InsertElement(c, before);
  }
}
