// The value actions: each reads one value of the chunk's targets into a
// result slot of the session, or changes one value inside the targets'
// records. Every body has the per-record routine's arguments and works on
// what the routine re-emits for the record.
#pragma once
#include <cstdint>

#include "format/script_member_codes.h"
#include "platform/types.h"
#include "richtext/engine/action_families.h"
#include "richtext/model/model.h"

class RAZAviZiredod;

// Property IDs that value actions receive as number 1: the script's codes of
// the chunk's properties of those names.
enum : uint16_t {
  kPropertyLinkNoteUniversalID = script_codes::chunk::kPropLinkNoteUNID,
  kPropertyLinkReplicaID = script_codes::chunk::kPropLinkReplicaID,
  kPropertyLinkViewUniversalID = script_codes::chunk::kPropLinkViewUNID,
  kPropertyLinkAnchorText = script_codes::chunk::kPropLinkAnchorText,
  kPropertyLinkHintServer = script_codes::chunk::kPropLinkHintServer,
  kPropertyLinkPopupText = script_codes::chunk::kPropLinkPopupText,
  kPropertyLinkURL = script_codes::chunk::kPropLinkURL,
  kPropertyResourceName = script_codes::chunk::kPropResourcename,
  kPropertySubformName = script_codes::chunk::kPropSubformName,
};

// Text statistics (code 77, number 1).
enum : int32_t {
  kStatisticBytes = 1,
  kStatisticCharacters = 2,
  kStatisticWords = 3,
  kStatisticForbiddenContent = 4,
};

using ValueBody = plat::STATUS (*)(const uint8_t* record, uint16_t signature, uint32_t length,
                                   rtaction_info* context, ReemitRecord* out);

// Text values, counts and digests.
[[nodiscard]] plat::STATUS ReadText(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SetText(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS DescribeTextFont(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS CountTextStatistic(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS DigestText(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS DigestRichText(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS AddTextLength(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS AddRichTextLength(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadTextDirection(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);

// Paragraph-definition values.
[[nodiscard]] plat::STATUS DescribeParagraphStyle(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadHideFormula(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SetHideFormula(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadParagraphId(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadStyleName(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS GatherOuterMargins(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ExpandParagraphDefinition(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);

// Hotspot, link and element values.
[[nodiscard]] plat::STATUS ReadPopupText(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SetPopupText(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadSectionTitle(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SetSectionTitle(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadLinkValue(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadAnchorText(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SetAnchorText(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadHotspotBorder(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SetHotspotBorder(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadActionFormula(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SetActionFormula(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadButtonText(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SetButtonText(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadTargetFrame(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SetTargetFrame(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SetPassthruMarkers(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SetLinkURL(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadEventScript(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadResourceName(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);

// Table values and row-sort keys.
[[nodiscard]] plat::STATUS ReadSortKey(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadSortKeyByRow(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadTableFitToWindow(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SetTableFitToWindow(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadMergeMargins(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadCellColour(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadRowLabel(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SetRowLabel(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
// One more entry, beginning at the current record with an empty key, in the
// row-sort array the sort-key actions build. The array grows by doubling and
// holds at most 65,535 entries; rows past that get none.
[[nodiscard]] plat::STATUS AppendRowEntry(rtaction_info* context);
// Whether the session's last cell-colour read found a colour; the getter
// clears it before the read.
int CellColourFound(const RAZAviZiredod* session);
void ClearCellColourFound(RAZAviZiredod* session);

// Graphic values and storage.
[[nodiscard]] plat::STATUS ReadGraphicSize(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SetGraphicSize(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadImageInPixels(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SetImageInPixels(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadGraphicFormat(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadGraphicOffset(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadGraphicRatio(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadGraphicUnit(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadGraphicContentId(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadGraphicStorage(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SetGraphicStorage(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
// After the edit's write-back: the attachments a failed storage edit made,
// or those a saved one emptied, are removed once nothing names them.
void SettleGraphicStorage(rtaction_info* context, plat::STATUS status);
[[nodiscard]] plat::STATUS AddImageToZip(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS DigestGraphic(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS AddGraphicLength(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadGraphicExtension(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadGraphicAltText(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);

// Attachment values and package icons.
[[nodiscard]] plat::STATUS ReadFileName(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadFileTime(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS AddFileSize(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS DigestAttachmentValue(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS ReadFileCompression(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS AddAttachmentsToZip(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);

// Field rendering and field switches.
[[nodiscard]] plat::STATUS RenderFieldValues(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SwitchFieldsToHTMLEditor(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);
[[nodiscard]] plat::STATUS SwitchFieldFromMIME(const uint8_t*, uint16_t, uint32_t, rtaction_info*, ReemitRecord*);

// The value body of an action code; null for codes without per-record work
// here.
ValueBody FindValueBody(uint16_t code);
