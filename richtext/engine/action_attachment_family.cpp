// The attachment family's bodies by action code: attachment icons, encoded
// values, graphic conversion and repair, structure fix-ups and wiki
// matching. Codes without a body of their own re-emit their records.
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_properties.h"
#include "richtext/engine/action_structure.h"
#include "richtext/model/action_context.h"

[[nodiscard]] plat::STATUS PerformAttachmentAction(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                                     ReemitRecord* out) {
  switch (c->action_code) {
    case kActionOnlyAttachments:
      return PerformOnlyAttachments(record, signature, length, c);
    case kActionRefreshAttachmentIcon:
    case kActionRenameAttachment:
      return PerformAttachmentIcons(record, signature, length, c, out);
    case kActionGetEncodedValue:
      return PerformEncodedValue(record, signature, length, c);
    case kActionConvertBitmaps:
    case kActionFixupGraphics:
    case kActionVerifyGraphics:
    case kActionResetGraphicDims:
      return PerformGraphicRepair(record, signature, length, c, out);
    case kActionFixup:
      return PerformFixup(record, signature, length, c, out);
    case kActionAppendMatching: case kActionHighlightMatching: case kActionInsertMatching:
    case kActionKeywordMatching: case kActionPopupMatching: case kActionReplaceMatching:
      return PerformLinkMatching(record, signature, length, c, out);
    case kActionWikiMatching:
      return PerformWikiMatching(record, signature, length, c, out);
    default:
      // ExtractOLEFile among them: no OLE object is written out.
      return 0;
  }
}
