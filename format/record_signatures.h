// The signatures of the stored records that the library reads or writes by
// name, and one predicate for each question asked of a signature. Every part
// of the library and the platform takes them from here; none spells a
// signature as a number.
#pragma once
#include <cstdint>

// ---- text
inline constexpr uint16_t kSigText = 0xFF85;
inline constexpr uint16_t kSigTextRtl = 0xFFE4;            // right-to-left text, laid out as kSigText
inline constexpr uint16_t kSigTextCompanion = 0xFFC3;      // belongs to the text group after it
inline constexpr uint16_t kSigTextRtlCompanion = 0xFFE5;
inline constexpr uint16_t kSigColourMarker = 210;          // the colour of the text run it stands in
inline constexpr uint16_t kSigPassthruBegin = 0xFFCC;      // pass-through HTML text runs
inline constexpr uint16_t kSigPassthruEnd = 0xFFCD;
inline constexpr uint16_t kSigAnchor = 0xFFCB;
inline constexpr uint16_t kSigFontTable = 0xFF8B;
inline constexpr uint16_t kSigLanguageBegin = 111;
inline constexpr uint16_t kSigLanguageEnd = 110;
inline constexpr uint16_t kSigHorizontalRule = 0xFFC9;

// ---- paragraphs
inline constexpr uint16_t kSigParagraph = 129;
inline constexpr uint16_t kSigPabReference = 131;
inline constexpr uint16_t kSigPabDefinition = 0xFF82;
inline constexpr uint16_t kSigStyleName = 166;
inline constexpr uint16_t kSigHideFormula = 0xFFBB;
inline constexpr uint16_t kSigPabFormulaPair = 188;        // two paragraph IDs, at 2 and 4

// ---- tables
inline constexpr uint16_t kSigTableBegin = 163;
inline constexpr uint16_t kSigTableCell = 164;
inline constexpr uint16_t kSigTableEnd = 165;
inline constexpr uint16_t kSigNestedTableBegin = 207;      // the same records inside a cell
inline constexpr uint16_t kSigNestedTableCell = 208;
inline constexpr uint16_t kSigNestedTableEnd = 209;
inline constexpr uint16_t kSigPreTable = 0xFFFB;           // the table extension before a table begin
inline constexpr uint16_t kSigTabs = 0xFF5C;
inline constexpr uint16_t kSigBorderImage = 0xFF5B;
inline constexpr uint16_t kSigRowCycle = 225;
inline constexpr uint16_t kSigRowHeight = 226;
inline constexpr uint16_t kSigRowLabel = 0xFFE3;
inline constexpr uint16_t kSigCellColour = 211;
inline constexpr uint16_t kSigCellBackground = 0xFFEE;     // a cell's background picture: its repetition at 4
inline constexpr uint16_t kSigBorder = 0xFFFC;
inline constexpr uint16_t kSigLayoutRegion = 183;
inline constexpr uint16_t kSigLayoutRegionEnd = 185;
inline constexpr uint16_t kSigLayoutText = 184;            // a layout region's text box
inline constexpr uint16_t kSigLayoutField = 186;           // a layout region's field
inline constexpr uint16_t kSigLayoutGraphic = 192;         // a layout region's graphic
inline constexpr uint16_t kSigDataFlags = 87;              // flag words of an element type (header cells)

// ---- hotspots, links and sections
inline constexpr uint16_t kSigHotspotBegin = 0xFFA9;
inline constexpr uint16_t kSigHotspotBeginV4 = 0xFFAD;
inline constexpr uint16_t kSigHotspotContinuation = 0xFF7E;  // also the link hotspot record
inline constexpr uint16_t kSigHotspotBeginFF74 = 0xFF74;     // laid out as the other hotspot begins
inline constexpr uint16_t kSigHotspotEnd = 170;
inline constexpr uint16_t kSigHotspotEndV4 = 174;
inline constexpr uint16_t kSigHotspotContinuationEnd = 127;
inline constexpr uint16_t kSigSectionTitle = 0xFFAC;
inline constexpr uint16_t kSigSectionStyle = 98;
inline constexpr uint16_t kSigResource = 0xFFF6;
inline constexpr uint16_t kSigResourceFF5A = 0xFF5A;       // laid out as kSigResource
inline constexpr uint16_t kSigResourceFF71 = 0xFF71;
inline constexpr uint16_t kSigResourceFF78 = 0xFF78;
inline constexpr uint16_t kSigTargetFrame = 0xFFF2;
inline constexpr uint16_t kSigTargetFrameFF75 = 0xFF75;    // laid out as kSigTargetFrame
inline constexpr uint16_t kSigHtmlAttributes = 0xFF7A;
inline constexpr uint16_t kSigCellHtmlAttributes = 0xFF7B;
inline constexpr uint16_t kSigKeywordLayout = 0xFFEA;
inline constexpr uint16_t kSigScriptEvent = 0xFFF9;
inline constexpr uint16_t kSigDocLinkIndexed = 0xFF91;
inline constexpr uint16_t kSigDocLinkInline = 0xFF92;

// ---- design notes
inline constexpr uint8_t kSigDocumentRecord = 134;         // the one record of a design note's "$Info" (byte signature)

// ---- fields and layers
inline constexpr uint16_t kSigField = 0xFF8A;
inline constexpr uint16_t kSigKeywordChoices = 0xFF8F;
inline constexpr uint16_t kSigFieldFFB0 = 0xFFB0;         // records of a field's group
inline constexpr uint16_t kSigFieldFFF7 = 0xFFF7;
inline constexpr uint16_t kSigFieldFFFE = 0xFFFE;
inline constexpr uint16_t kSigFieldHint = 0xFFE9;         // a field's placeholder text
inline constexpr uint16_t kSigButton = 0xFFAB;
inline constexpr uint16_t kSigEventEntry = 0xFF5F;         // an HTML event of a form and its action kind
inline constexpr uint16_t kSigBlobPart = 0xFFDC;           // a button's or control's data in parts
inline constexpr uint16_t kSigCommonBlobPart = 0xFF65;
inline constexpr uint16_t kSigCommonEvent = 0xFF66;
inline constexpr uint16_t kSigEmbeddedElement = 0xFFED;
inline constexpr uint16_t kSigControlLabel = 0xFFFF;
inline constexpr uint16_t kSigLayer = 108;
inline constexpr uint16_t kSigLayer99 = 99;                // records of a layer's group
inline constexpr uint16_t kSigBoxSize = 106;              // a layer's box size
inline constexpr uint16_t kSigPosition = 107;             // a layer's position
inline constexpr uint16_t kSigLayer114 = 114;             // a layer's background colour
inline constexpr uint16_t kSigBackgroundColour = kSigLayer114;  // the background colour of the texts before it

// ---- graphics, images, files and objects
inline constexpr uint16_t kSigGraphic = 153;
inline constexpr uint16_t kSigBitmapHeader = 149;
inline constexpr uint16_t kSigBitmapLast = 160;            // 149 to 160: bitmap records of a graphic
inline constexpr uint16_t kSigImageExtension = 82;
inline constexpr uint16_t kSigImageSegment = 124;
inline constexpr uint16_t kSigImageHeader = 125;
inline constexpr uint16_t kSigVerticalAlign = 223;        // a picture's vertical alignment (byte header)
inline constexpr uint16_t kSigFloatPosition = 224;        // a picture's float side (byte header)
inline constexpr uint16_t kSigImageMap = 0xFFF4;
inline constexpr uint16_t kSigImageMapArea = 0xFFF5;
inline constexpr uint16_t kSigCaption = 0xFF76;
inline constexpr uint16_t kSigAltText = 0xFFCA;
inline constexpr uint16_t kSigAltTextFFF8 = 0xFFF8;        // laid out as kSigAltText
inline constexpr uint16_t kSigStorageLink = 0xFFC4;
inline constexpr uint16_t kSigOleObject = 0xFFA7;
inline constexpr uint16_t kSigOleObjectEnd = 0xFFA8;
inline constexpr uint16_t kSigOleObjectInfo = 0xFFC1;      // the record of an object's "$OLEOBJINFO" item
inline constexpr uint16_t kSigFileSegment = 96;
inline constexpr uint16_t kSigFileHeader = 97;
// The bitmap and metafile records of a graphic's group.
inline constexpr uint16_t kSigBitmapSegment = 150;
inline constexpr uint16_t kSigBitmapColourTable = 151;
inline constexpr uint16_t kSigBitmapPatternTable = 152;
inline constexpr uint16_t kSigBitmapTransparency = 197;
inline constexpr uint16_t kSigMetafileSegment = 155;
inline constexpr uint16_t kSigMetafileHeader = 159;
inline constexpr uint16_t kSigImageTransparency = 0xFF87;  // a picture's transparency, no fixed size

// ---- groups and markers
inline constexpr uint16_t kSigBegin = 221;                 // names the signature it opens at offset 4
inline constexpr uint16_t kSigEnd = 222;
inline constexpr uint16_t kSigIgnore = 0xFF68;             // ignore-group marker; filtered by the writer
inline constexpr uint16_t kSigIgnored = 89;                // the element type Ignored

// ---- records known here only by the font ID they hold (the copy's face remap)
inline constexpr uint16_t kSigFontHolderB8 = 0xB8;
inline constexpr uint16_t kSigFontHolderBA = 0xBA;
inline constexpr uint16_t kSigFontHolderFF8E = 0xFF8E;  // the print header and footer record
inline constexpr uint16_t kSigHeaderFooter = kSigFontHolderFF8E;

// ---- questions asked of a signature

inline constexpr bool IsBeginRecord(uint16_t s) { return s == kSigBegin; }
inline constexpr bool IsEndRecord(uint16_t s) { return s == kSigEnd; }
inline constexpr bool IsTextSignature(uint16_t s) { return s == kSigText || s == kSigTextRtl; }

// Tables at any level: the outermost table's records and those of tables in cells.
inline constexpr bool IsTableBeginSignature(uint16_t s) { return s == kSigTableBegin || s == kSigNestedTableBegin; }
inline constexpr bool IsTableCellSignature(uint16_t s) { return s == kSigTableCell || s == kSigNestedTableCell; }
inline constexpr bool IsTableEndSignature(uint16_t s) { return s == kSigTableEnd || s == kSigNestedTableEnd; }

// Every record of the hotspot-begin layout begins a hotspot (kind at 4,
// flags at 6, data length at 10, data from 12).
inline constexpr bool IsHotspotBeginSignature(uint16_t s) {
  return s == kSigHotspotBegin || s == kSigHotspotBeginV4 || s == kSigHotspotContinuation ||
         s == kSigHotspotBeginFF74;
}
inline constexpr bool IsHotspotEndSignature(uint16_t s) {
  return s == kSigHotspotEnd || s == kSigHotspotEndV4 || s == kSigHotspotContinuationEnd;
}
inline constexpr bool IsHotspotSignature(uint16_t s) { return IsHotspotBeginSignature(s) || IsHotspotEndSignature(s); }
