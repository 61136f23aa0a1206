// Layouts of the records that the value actions read and change (host
// layout; offsets count from the start of the record, header included).
#pragma once
#include <cstdint>

namespace valuerec {

// Signatures are the record store's (richtext/records/record_signatures.h).

// Hotspot begins (0xFFA9, 0xFFAD; for resource names also 0xFF74, 0xFF7E).
inline constexpr uint32_t kHotspotKind = 4;        // 16-bit
inline constexpr uint32_t kHotspotFlags = 6;       // 32-bit
inline constexpr uint32_t kHotspotDataLength = 10; // 16-bit
inline constexpr uint32_t kHotspotData = 12;
inline constexpr uint16_t kHotspotPopup = 1;
inline constexpr uint16_t kHotspotAction = 3;
inline constexpr uint16_t kHotspotURL = 11;
inline constexpr uint16_t kHotspotSubform = 14;
inline constexpr uint16_t kHotspotPopupV5 = 22;
inline constexpr uint32_t kHotspotNoBorder = 0x8;
inline constexpr uint32_t kHotspotFormula = 0x10;  // the data is a compiled formula
inline constexpr uint32_t kHotspotDataIsURL = 0x1000;

// Section bar (0xFFAC): flags, font, caption from 12, or from 14 after a colour.
inline constexpr uint32_t kSectionFlags = 4;
inline constexpr uint32_t kSectionHasColour = 0x4000000;
inline constexpr uint32_t kSectionCaption = 12;
inline constexpr uint32_t kSectionCaptionAfterColour = 14;

// Button (0xFFAB): 16-byte fixed part (font at 12), caption to the end.
inline constexpr uint32_t kButtonCaption = 16;

// Anchor (0xFFCB) and target frame (0xFFF2): text length at 4, text after the fixed part.
inline constexpr uint32_t kTextLengthWord = 4;
inline constexpr uint32_t kAnchorText = 10;
inline constexpr uint32_t kTargetFrameText = 12;

// Client and web events (0xFF65, 0xFFDC): kind at 4, script length at 6, script from 18.
inline constexpr uint32_t kEventKind = 4;
inline constexpr uint32_t kEventScriptLength = 6;
inline constexpr uint32_t kEventScript = 18;
inline constexpr uint16_t kClientScriptEvent = 0xFF66;
inline constexpr uint16_t kWebScriptEvent = 0xFFF9;

// Resources (0xFF5A, 0xFF71, 0xFF78, 0xFFF6).
inline constexpr uint32_t kResourceFlags = 4;        // 32-bit
inline constexpr uint32_t kResourceType = 8;
inline constexpr uint32_t kResourceMainLength = 12;  // anchor text, URL or name
inline constexpr uint32_t kResourceHintLength = 14;
inline constexpr uint32_t kResourcePopupLength = 16;
inline constexpr uint32_t kResourceFixed = 26;
inline constexpr uint32_t kResourceURLIsFormula = 0x1;
inline constexpr uint32_t kResourceLinkInRecord = 0x2;
inline constexpr uint32_t kResourceLongElement = 0x1000;
inline constexpr uint16_t kResourceURL = 1;
inline constexpr uint16_t kResourceNoteLink = 2;
inline constexpr uint16_t kResourceNamedElement = 3;
inline constexpr uint32_t kNamedElementData = 8;       // 24 with kResourceLongElement
inline constexpr uint32_t kLongNamedElementData = 24;
inline constexpr uint32_t kLinkIndexSize = 2;

// Document links: the index (0xFF91) or the 40-byte link (0xFF92), then three texts.
inline constexpr uint32_t kDocLinkIndex = 4;
inline constexpr uint32_t kIndexedLinkTexts = 6;
inline constexpr uint32_t kInlineLink = 4;
inline constexpr uint32_t kInlineLinkTexts = 44;
inline constexpr uint32_t kLinkSize = 40;  // replica ID (8), view UNID (16), note UNID (16)

// Paragraph definitions (0xFF82), style names (166), hide formulas (0xFFBB), cells.
inline constexpr uint32_t kPabId = 4;
inline constexpr uint32_t kPabLeftMargin = 14;
inline constexpr uint32_t kPabRightMargin = 16;
inline constexpr uint32_t kPabFlags = 62;
inline constexpr uint16_t kPabHiddenByFormula = 0x0800;
inline constexpr uint32_t kPabFlags2 = 68;
inline constexpr uint16_t kPabExtended = 0x8000;
inline constexpr uint32_t kPabValue82 = 82;
inline constexpr uint32_t kPabValue86 = 86;
inline constexpr uint32_t kPabFullSize = 90;
inline constexpr uint32_t kReferenceId = 2;
inline constexpr uint32_t kStyleNameId = 6;
inline constexpr uint32_t kStyleNameText = 8;
inline constexpr uint32_t kHideFormulaId = 4;
inline constexpr uint32_t kHideFormulaCode = 14;
inline constexpr uint32_t kHideLinkFormulaId = 2;
inline constexpr uint32_t kHideLinkUserId = 4;
inline constexpr uint32_t kCellLeftMargin = 4;
inline constexpr uint32_t kCellRightMargin = 6;

}  // namespace valuerec
