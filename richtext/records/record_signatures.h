// Signatures of the stored records that several parts of the library read or
// write. A record type used in one file only keeps its constant there.
#pragma once
#include <cstdint>

// Gives the numbers by which the library recognizes stored records, with three predicates that
// treat outer and nested tables alike. Values below 256 fit the low byte that
// ReadRecordHeaderTraced keeps for byte-form headers; the 0xFF.. values are compared as whole
// words. They are part of the stored format, so a changed value would leave existing items
// unrecognized.
inline constexpr uint16_t kSigFileSegment = 96;
inline constexpr uint16_t kSigFileHeader = 97;
inline constexpr uint16_t kSigImageSegment = 124;
inline constexpr uint16_t kSigImageHeader = 125;
inline constexpr uint16_t kSigParagraph = 129;
// Carries only the id of a paragraph definition, at offset 2; the definition, 0xFF82, has its own
// id at offset 4.
inline constexpr uint16_t kSigPabReference = 131;
inline constexpr uint16_t kSigGraphic = 153;
// BEGIN and END are generic brackets: the element they open or close is named by the signature
// word at offset 4, which BegunSignature reads.
inline constexpr uint16_t kSigBegin = 221;
inline constexpr uint16_t kSigEnd = 222;
inline constexpr uint16_t kSigPabDefinition = 0xFF82;
inline constexpr uint16_t kSigText = 0xFF85;
inline constexpr uint16_t kSigTextCompanion = 0xFFC3;
inline constexpr uint16_t kSigPreTable = 0xFFFB;

// Records the renderer's record loop and plain-text loop tell apart.
inline constexpr uint16_t kSigLanguageEnd = 110;
inline constexpr uint16_t kSigLanguageBegin = 111;
inline constexpr uint16_t kSigContinuationEnd = 127;
inline constexpr uint16_t kSigStyleName = 166;
inline constexpr uint16_t kSigLayoutRegion = 183;
inline constexpr uint16_t kSigLargeParagraph = 0xFF68;
inline constexpr uint16_t kSigKeywordChoices = 0xFF8F;
inline constexpr uint16_t kSigPassthruBegin = 0xFFCC;
inline constexpr uint16_t kSigPassthruEnd = 0xFFCD;
// Gets the same side block as kSigText in SideBlockSize, so code that handles the text of one has
// to consider both.
inline constexpr uint16_t kSigTextRtl = 0xFFE4;

// Tables.
inline constexpr uint16_t kSigTableBegin = 163;
inline constexpr uint16_t kSigTableCell = 164;
inline constexpr uint16_t kSigTableEnd = 165;
inline constexpr uint16_t kSigNestedTableBegin = 207;
// The nested table signatures lie 44 above the outer ones: 163 to 165 become 207 to 209.
inline constexpr uint16_t kSigNestedTableCell = 208;
inline constexpr uint16_t kSigNestedTableEnd = 209;
inline constexpr uint16_t kSigRowCycle = 225;
inline constexpr uint16_t kSigRowHeight = 226;
inline constexpr uint16_t kSigCellColour = 211;
inline constexpr uint16_t kSigBorderImage = 0xFF5B;
inline constexpr uint16_t kSigTabs = 0xFF5C;
inline constexpr uint16_t kSigRowLabel = 0xFFE3;

// Tells the kind of record but not the nesting level; code that needs the level has to compare the
// signature itself or keep a depth.
inline constexpr bool IsTableBeginSignature(uint16_t s) { return s == kSigTableBegin || s == kSigNestedTableBegin; }
inline constexpr bool IsTableCellSignature(uint16_t s) { return s == kSigTableCell || s == kSigNestedTableCell; }
inline constexpr bool IsTableEndSignature(uint16_t s) { return s == kSigTableEnd || s == kSigNestedTableEnd; }

// Hotspots and sections.
inline constexpr uint16_t kSigSectionStyle = 98;
inline constexpr uint16_t kSigHotspotEnd = 170;
inline constexpr uint16_t kSigHotspotEndV5 = 174;
inline constexpr uint16_t kSigHotspotBegin = 0xFFA9;
inline constexpr uint16_t kSigSectionTitle = 0xFFAC;
inline constexpr uint16_t kSigHotspotBeginV5 = 0xFFAD;
// Same value as kSigLinkHotspot below, so one switch cannot have a case for both names.
inline constexpr uint16_t kSigHotspotBeginOld = 0xFF7E;

// Fields, links and anchors.
inline constexpr uint16_t kSigField = 0xFF8A;
inline constexpr uint16_t kSigDocLinkIndexed = 0xFF91;
inline constexpr uint16_t kSigDocLinkInline = 0xFF92;
inline constexpr uint16_t kSigAnchor = 0xFFCB;

// Element attributes: HTML attributes, borders, rules, alternate texts,
// captions, hide-when formulas.
inline constexpr uint16_t kSigCaption = 0xFF76;
inline constexpr uint16_t kSigHtmlAttributes = 0xFF7A;
// Separate from 0xFF7A but laid out like it: six text lengths from offset 4, then the texts from
// offset 26.
inline constexpr uint16_t kSigCellHtmlAttributes = 0xFF7B;
inline constexpr uint16_t kSigHideFormula = 0xFFBB;
inline constexpr uint16_t kSigHorizontalRule = 0xFFC9;
inline constexpr uint16_t kSigAltText = 0xFFCA;
inline constexpr uint16_t kSigBorder = 0xFFFC;

// Fields, buttons, controls, events and links.
inline constexpr uint16_t kSigLinkHotspot = 0xFF7E;
inline constexpr uint16_t kSigCommonBlobPart = 0xFF65;
inline constexpr uint16_t kSigCommonEvent = 0xFF66;
inline constexpr uint16_t kSigEmbeddedView = 0xFF71;
// Equal to kSigDocLinkInline: a test for either name matches the same records, and a switch can
// list just one of them.
inline constexpr uint16_t kSigLinkExport2 = 0xFF92;
inline constexpr uint16_t kSigButton = 0xFFAB;
inline constexpr uint16_t kSigExtField = 0xFFB0;
inline constexpr uint16_t kSigBlobPart = 0xFFDC;
inline constexpr uint16_t kSigControl = 0xFFEA;
inline constexpr uint16_t kSigEmbeddedElement = 0xFFED;
inline constexpr uint16_t kSigTarget = 0xFFF2;
inline constexpr uint16_t kSigResource = 0xFFF6;
inline constexpr uint16_t kSigEmbeddedControl = 0xFFF7;
inline constexpr uint16_t kSigEvent = 0xFFF9;
inline constexpr uint16_t kSigExt2Field = 0xFFFE;
inline constexpr uint16_t kSigControlLabel = 0xFFFF;
