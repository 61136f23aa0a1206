// The value actions' bodies by action code, and the per-record routine's
// entry for the family of values.
#include "richtext/engine/action_values.h"

#include "richtext/engine/action.h"
#include "richtext/engine/action_render.h"
#include "richtext/model/action_context.h"

namespace {

// Finds the body that belongs to an action code and runs it on one record. PerformValueAction
// takes the code from the context, FindValueBody looks it up in kValueBodies, and the body
// receives the record, its signature and length, the context and the re-emit slot unchanged. The
// status of the body goes back to the caller as it is. A code without a row counts as success with
// nothing done. Locate, the one body defined here, ignores the record arguments and leaves the
// work to LocateTargetRecord.
[[nodiscard]] plat::STATUS Locate(const uint8_t*, uint16_t, uint32_t, rtaction_info* c, ReemitRecord*) {
  return LocateTargetRecord(c);
}

// One code and the body it leads to. Several codes may share a body: the four graphic height and
// width reads all lead to ReadGraphicSize, and such a body can tell them apart by the action code
// in the context.
struct ValueRow {
  uint16_t code;
  // The pointer type fixes the parameter list, which is why a body such as Locate takes arguments
  // it does not use.
  ValueBody body;
};

// Codes without a row have no per-record work here: the driver or the work
// at the edges of targets carries them out, or a later family does.
constexpr ValueRow kValueBodies[] = {
    {kActionLocate, Locate},
    {kActionPopupTextRead, ReadPopupText},
    {kActionPopupTextSet, SetPopupText},
    {kActionSectionTitleRead, ReadSectionTitle},
    {kActionSectionTitleSet, SetSectionTitle},
    {kActionTextRead, ReadText},
    {kActionSetText, SetText},
    {kActionTextFont, DescribeTextFont},
    {kActionParagraphStyle, DescribeParagraphStyle},
    {kActionLinkValue, ReadLinkValue},
    {kActionAnchorTextRead, ReadAnchorText},
    {kActionAnchorTextSet, SetAnchorText},
    {kActionHotspotBorderRead, ReadHotspotBorder},
    {kActionHotspotBorderSet, SetHotspotBorder},
    {kActionActionFormulaRead, ReadActionFormula},
    {kActionActionFormulaSet, SetActionFormula},
    {kActionButtonTextRead, ReadButtonText},
    {kActionButtonTextSet, SetButtonText},
    {kActionHideFormulaRead, ReadHideFormula},
    {kActionParagraphHideFormula, SetHideFormula},
    {kActionParagraphId, ReadParagraphId},
    {kActionStyleName, ReadStyleName},
    {kActionMarginsRead, GatherOuterMargins},
    {kActionTargetFrameRead, ReadTargetFrame},
    {kActionTargetFrameSet, SetTargetFrame},
    {kActionPassthruSet, SetPassthruMarkers},
    {kActionLinkURLSet, SetLinkURL},
    {kActionClientJavaScriptRead, ReadEventScript},
    {kActionWebJavaScriptRead, ReadEventScript},
    {kActionExpandPabDefs, ExpandParagraphDefinition},
    {kActionTextStatistics, CountTextStatistic},
    {kActionTextMD5, DigestText},
    {kActionRichTextMD5, DigestRichText},
    {kActionTextLength, AddTextLength},
    {kActionRichTextLength, AddRichTextLength},
    {kActionResourceName, ReadResourceName},
    {kActionTextDirection, ReadTextDirection},
    {kActionSortKeys, ReadSortKey},
    {kActionSortKeysByRow, ReadSortKeyByRow},
    {kActionTableFitToWindowRead, ReadTableFitToWindow},
    {kActionTableFitToWindowSet, SetTableFitToWindow},
    {kActionMergeMargins, ReadMergeMargins},
    {kActionCellColorRead, ReadCellColour},
    {kActionRowLabelRead, ReadRowLabel},
    {kActionRowLabel, SetRowLabel},
    {kActionGraphicHeightRead, ReadGraphicSize},
    {kActionGraphicWidthRead, ReadGraphicSize},
    {kActionGraphicHeightPixels, ReadGraphicSize},
    {kActionGraphicWidthPixels, ReadGraphicSize},
    {kActionGraphicHeightSet, SetGraphicSize},
    {kActionGraphicWidthSet, SetGraphicSize},
    {kActionImageInPixelsRead, ReadImageInPixels},
    {kActionImageInPixelsSet, SetImageInPixels},
    {kActionGraphicFormat, ReadGraphicFormat},
    {kActionGraphicOffset, ReadGraphicOffset},
    {kActionGraphicRatio, ReadGraphicRatio},
    {kActionGraphicUnit, ReadGraphicUnit},
    {kActionGraphicUnitAbbrev, ReadGraphicUnit},
    {kActionGraphicContentId, ReadGraphicContentId},
    {kActionGraphicStorageRead, ReadGraphicStorage},
    {kActionGraphicStorageSet, SetGraphicStorage},
    {kActionAddImageToZip, AddImageToZip},
    {kActionGraphicMD5, DigestGraphic},
    {kActionGraphicLength, AddGraphicLength},
    {kActionGraphicExtension, ReadGraphicExtension},
    {kActionGraphicAltText, ReadGraphicAltText},
    {kActionFileNames, ReadFileName},
    {kActionFileTime, ReadFileTime},
    {kActionFileSize, AddFileSize},
    {kActionCompressedFileSize, AddFileSize},
    {kActionAttachmentMD5, DigestAttachmentValue},
    {kActionFileCompression, ReadFileCompression},
    {kActionAddAttachmentsToZip, AddAttachmentsToZip},
    {kActionRenderNote, RenderFieldValues},
    {kActionSwitchRTFieldsToHTMLEditor, SwitchFieldsToHTMLEditor},
    {kActionSwitchRTFieldToNotSaveAsMIME, SwitchFieldFromMIME},
    {kActionRenderWithDesign, MarkDesignForRendering},
};

}  // namespace

// Null is a normal result here, so a caller must test it before calling through it.
ValueBody FindValueBody(uint16_t code) {
  // The rows are searched from the top and the first match wins. Their order has no meaning as
  // long as each code stands once; a second row for the same code would not be reached.
  for (const ValueRow& row : kValueBodies)
    if (row.code == code) return row.body;
  return nullptr;
}

[[nodiscard]] plat::STATUS PerformValueAction(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                                ReemitRecord* out) {
  // The choice rests on the action code alone. The record's signature is not looked at, so a body
  // is called for whatever record comes in and has to pick out the kinds it handles itself.
  if (ValueBody body = FindValueBody(c->action_code)) return body(record, signature, length, c, out);
  // Without a body the re-emit slot is left untouched, so this call changes nothing about the
  // record.
  return 0;
}
