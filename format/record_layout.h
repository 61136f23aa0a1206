// Where the fields of the fixed records that the library reads and writes by
// hand lie: byte offsets from the start of a record in host layout (its
// signature and length first), and the records' fixed lengths.
#pragma once
#include <cstdint>

// ---- every record
inline constexpr uint32_t kRecordLengthField = 2;   // the 16-bit length of a word record

// ---- paragraph definition (0xFF82)
inline constexpr uint32_t kPabId = 4;
inline constexpr uint32_t kLargestPabId = 0xFFFF;  // IDs are 16-bit
inline constexpr uint32_t kPabJustify = 6;  // 0 left, 1 right, 2 full, 3 centre
inline constexpr uint32_t kPabLeftMargin = 14;
inline constexpr uint32_t kPabRightMargin = 16;
inline constexpr uint32_t kPabFirstLineMargin = 18;
inline constexpr uint32_t kPabFirstTab = 22;
inline constexpr uint32_t kPabFlags = 62;
inline constexpr uint32_t kPabFlags2 = 68;
inline constexpr uint32_t kPabExtension = 70;       // six words follow the fixed part
inline constexpr uint32_t kPabFixedLength = 70;     // the definition without its extension
inline constexpr uint32_t kPabExtendedLength = 82;  // with the six extension words
inline constexpr uint32_t kPabRecordSize = 90;      // the whole host structure
// The tab kinds word holds two bits for each of 16 stops; a stop past the
// sixteenth reads the kind of stop i mod 16.
inline constexpr uint32_t PabTabKind(uint32_t kinds, uint32_t stop) { return (kinds >> (2 * (stop % 16))) & 3; }
// Flags (the word at kPabFlags).
inline constexpr uint16_t kPabFlagPageBreak = 0x0001;
inline constexpr uint16_t kPabFlagBullet = 0x0400;
inline constexpr uint16_t kPabFlagHiddenByFormula = 0x0800;
inline constexpr uint16_t kPabFlagNumbered = 0x1000;
// Flags 2 (the word at kPabFlags2): margins kept as offsets or percentages.
inline constexpr uint16_t kPabLeftOffset = 0x0004;
inline constexpr uint16_t kPabLeftPercent = 0x0008;
inline constexpr uint16_t kPabFirstOffset = 0x0010;
inline constexpr uint16_t kPabFirstPercent = 0x0020;
inline constexpr uint16_t kPabRightOffset = 0x0040;
inline constexpr uint16_t kPabRightPercent = 0x0080;
inline constexpr uint16_t kPabExtended = 0x8000;    // the words past the fixed part are there
// 32-bit words of the whole structure past the six extension words.
inline constexpr uint32_t kPabValue82 = 82;
inline constexpr uint32_t kPabValue86 = 86;

// ---- paragraph reference (131) and hide formula (0xFFBB)
inline constexpr uint32_t kPabRefId = 2;
inline constexpr uint32_t kPabRefLength = 4;
inline constexpr uint32_t kHideFormulaPabId = 4;
inline constexpr uint32_t kHideFormulaCode = 14;    // the compiled formula, to the record's end
// The pair that ties a hide formula to its paragraph definition (0xFFBA).
namespace pab_formula_pair {
inline constexpr uint32_t kFormulaId = 2;
inline constexpr uint32_t kUserId = 4;
}  // namespace pab_formula_pair

// ---- style name (166)
namespace style_name_record {
inline constexpr uint32_t kId = 6;
inline constexpr uint32_t kText = 8;
}  // namespace style_name_record

// ---- text (0xFF85, 0xFFE4)
inline constexpr uint32_t kTextFont = 4;            // the 4-byte font identifier
inline constexpr uint32_t kTextChars = 8;           // the characters; also the empty record's length

// ---- BEGIN and END (221, 222)
inline constexpr uint32_t kGroupVersion = 2;
inline constexpr uint32_t kGroupSignature = 4;      // the signature of the element opened or closed
inline constexpr uint32_t kGroupLength = 6;

// ---- hotspot begin (0xFFA9, 0xFFAD, 0xFF7E, 0xFF74)
inline constexpr uint32_t kHotspotKind = 4;
inline constexpr uint32_t kHotspotFlags = 6;
inline constexpr uint32_t kHotspotDataLength = 10;
inline constexpr uint32_t kHotspotData = 12;
inline constexpr uint32_t kHotspotBeginLength = 12;
namespace hotspot_begin {
// Kinds (the word at kHotspotKind).
inline constexpr uint16_t kPopup = 1;            // also computed text (flag kComputedText)
inline constexpr uint16_t kActionHotspot = 2;    // code in the data: a formula or a script
inline constexpr uint16_t kButton = 3;           // the data is the button's action formula
inline constexpr uint16_t kFile = 4;
inline constexpr uint16_t kSectionKind7 = 7;     // the other two kinds a section may have
inline constexpr uint16_t kFileKind10 = 10;  // the other kind of file hotspot
inline constexpr uint16_t kURL = 11;
inline constexpr uint16_t kSection = 12;
inline constexpr uint16_t kSectionKind13 = 13;
inline constexpr uint16_t kSubform = 14;
inline constexpr uint16_t kNamedElement = 19;    // an embedded view by name
inline constexpr uint16_t kPopupV5 = 22;         // the mouse-over pop-up
inline constexpr uint16_t kFileUpload = 24;
inline constexpr uint16_t kControl = 28;         // an embedded control alone
inline constexpr uint16_t kLinkHotspot = 32;
inline constexpr uint16_t kLinkedElement = 34;   // an embedded view by note link
inline constexpr uint16_t kZoneControl = 35;
// Flags (the 32-bit word at kHotspotFlags).
inline constexpr uint32_t kBox = 0x4;
inline constexpr uint32_t kNoBorder = 0x8;
inline constexpr uint32_t kFormula = 0x10;       // the data is a compiled formula
inline constexpr uint32_t kScript = 0x100;
inline constexpr uint32_t kDataIsURL = 0x1000;
inline constexpr uint32_t kSigned = 0x10000;       // no longer true of rebuilt data
inline constexpr uint32_t kComputedText = 0x40000;
inline constexpr uint32_t kJavaScript = 0x200000;
}  // namespace hotspot_begin

// ---- section bar (0xFFAC): flags, then the caption from 12, or from 14
// after a colour
namespace section_record {
inline constexpr uint32_t kFlags = 4;
inline constexpr uint32_t kFont = 8;               // face, attributes, colour index, size
inline constexpr uint32_t kExpanded = 0x2;
inline constexpr uint32_t kExpandOnRead = 0x10;
inline constexpr uint32_t kCollapseOnRead = 0x100;
inline constexpr uint32_t kTitleFormula = 0x2000;
inline constexpr uint32_t kTitleHiddenExpanded = 0x4000;
inline constexpr uint32_t kHasColour = 0x4000000;
inline constexpr uint32_t kStyleShift = 28;        // title style 0 to 7 in bits 28 to 30
inline constexpr uint32_t kStyleBits = 7;
inline constexpr uint32_t kCaption = 12;
inline constexpr uint32_t kCaptionAfterColour = 14;
}  // namespace section_record

// ---- the style record (98) after a section bar: kind 128 gives the title
// style in the low three bits of its value
namespace section_style_record {
inline constexpr uint32_t kKind = 4;
inline constexpr uint16_t kKindTitle = 128;
inline constexpr uint32_t kValue = 10;
inline constexpr uint32_t kLength = 14;
}  // namespace section_style_record

// ---- anchor (0xFFCB): the text's length, the text after the fixed part
namespace named_anchor {
inline constexpr uint32_t kTextLength = 4;
inline constexpr uint32_t kText = 10;
}  // namespace named_anchor

// ---- document links: the index into the note's link table (0xFF91) or the
// 40-byte link itself (0xFF92), then three texts
namespace doc_link {
inline constexpr uint32_t kIndex = 4;
inline constexpr uint32_t kIndexedTexts = 6;
inline constexpr uint32_t kInline = 4;
inline constexpr uint32_t kInlineTexts = 44;
inline constexpr uint32_t kSize = 40;  // replica ID (8), view UNID (16), note UNID (16)
}  // namespace doc_link

// ---- script event (0xFFF9) and its script parts (0xFFDC)
inline constexpr uint32_t kScriptEventType = 8;      // 1..21
inline constexpr uint32_t kScriptEventLanguage = 10; // 3 VezuzScript, 4 JavaScript
inline constexpr uint32_t kScriptEventLength = 12;   // u32: the whole script's length
inline constexpr uint32_t kBlobPartOwner = 4;       // the signature of the event it belongs to
inline constexpr uint32_t kBlobPartLength = 6;
inline constexpr uint32_t kBlobPartData = 18;

// ---- target frame (0xFFF2)
inline constexpr uint32_t kTargetFrameLength = 4;
inline constexpr uint32_t kTargetFrameName = 12;

// ---- button (0xFFAB)
inline constexpr uint32_t kButtonFlags = 4;
inline constexpr uint32_t kButtonFont = 12;
inline constexpr uint32_t kButtonCaption = 16;

// ---- graphic (153)
inline constexpr uint32_t kGraphicLength = 28;

// The records of a picture's group (offsets from the record start).
namespace graphic {  // CDGRAPHIC (153), 28 bytes
inline constexpr uint32_t kDestWidth = 6;
inline constexpr uint32_t kDestHeight = 8;
inline constexpr uint32_t kResized = 22;
inline constexpr uint32_t kVersion = 24;
inline constexpr uint32_t kFlags = 25;
inline constexpr uint8_t kVersion2 = 2;
inline constexpr uint8_t kInPixels = 0x01;
inline constexpr uint8_t kFloats = 0x02;
}  // namespace graphic
namespace image_header {  // 125, 28 bytes
inline constexpr uint32_t kLength = 28;
inline constexpr uint32_t kType = 6;
inline constexpr uint32_t kWidth = 8;
inline constexpr uint32_t kHeight = 10;
inline constexpr uint32_t kDataSize = 12;     // 32-bit
inline constexpr uint32_t kSegmentCount = 16; // 32-bit
inline constexpr uint16_t kGif = 1;
inline constexpr uint16_t kJpeg = 2;
inline constexpr uint16_t kPng = 3;
}  // namespace image_header
namespace png_header {  // 82, 20 bytes, byte header
inline constexpr uint32_t kLength = 20;
inline constexpr uint32_t kType = 2;
inline constexpr uint32_t kDataSize = 4;      // 32-bit
inline constexpr uint32_t kSegmentCount = 8;  // 32-bit
inline constexpr uint16_t kTypePng = 4;
}  // namespace png_header
namespace image_segment {  // 124: a 10-byte head, then the data
inline constexpr uint32_t kHead = 10;
inline constexpr uint32_t kDataSize = 6;
inline constexpr uint32_t kSegmentSize = 8;   // the data size rounded up to even
inline constexpr uint32_t kMaxData = 10240;
}  // namespace image_segment
namespace bitmap_header {  // 149, 38 bytes
inline constexpr uint32_t kLength = 38;
inline constexpr uint32_t kDestWidth = 6;
inline constexpr uint32_t kDestHeight = 8;
inline constexpr uint32_t kWidth = 22;          // pixels
inline constexpr uint32_t kHeight = 24;
inline constexpr uint32_t kBitsPerPixel = 26;
inline constexpr uint32_t kSamples = 28;
inline constexpr uint32_t kBitsPerSample = 30;
inline constexpr uint32_t kSegmentCount = 32;
inline constexpr uint32_t kColours = 34;
inline constexpr uint32_t kPatterns = 36;
}  // namespace bitmap_header
namespace bitmap_segment {  // 150
inline constexpr uint32_t kSegmentSize = 16;
}  // namespace bitmap_segment
namespace metafile_header {  // 159
inline constexpr uint32_t kSize = 16;           // 32-bit, bytes
inline constexpr uint32_t kSegmentCount = 20;   // 16-bit
}  // namespace metafile_header
namespace metafile_segment {  // 155: an 10-byte head, then the data
inline constexpr uint32_t kDataSize = 6;
inline constexpr uint32_t kHead = 10;
}  // namespace metafile_segment

// ---- the companion records of a picture
// Image map (0xFFF4) and its areas (0xFFF5).
namespace image_map {
inline constexpr uint32_t kNameLength = 8;
inline constexpr uint32_t kName = 34;
}  // namespace image_map
namespace map_area {
inline constexpr uint32_t kShape = 8;          // 1 rectangle, 2 circle, 3 polygon, 4 default
inline constexpr uint32_t kCoordinates = 30;   // left, top, right, bottom, signed 32-bit
inline constexpr uint32_t kPointCount = 30;    // polygon: 16-bit count, then x, y pairs
inline constexpr uint32_t kPoints = 32;
inline constexpr uint16_t kRectangle = 1;
inline constexpr uint16_t kCircle = 2;
inline constexpr uint16_t kPolygon = 3;
inline constexpr uint16_t kDefault = 4;
}  // namespace map_area

// Resource reference (0xFFF6 and the records laid out like it).
namespace resource_ref {
inline constexpr uint32_t kFlags = 4;          // 32-bit; kNameIsFormula
inline constexpr uint32_t kType = 8;           // kTypeURL, kTypeNoteLink, kTypeNamedElement
inline constexpr uint32_t kClass = 10;         // 19 image resource
inline constexpr uint32_t kNameLength = 12;    // a URL, a name, or a Notes link's anchor text
inline constexpr uint32_t kServerHintLength = 14;
inline constexpr uint32_t kFileHintLength = 16;  // a Notes link's pop-up text
inline constexpr uint32_t kTexts = 26;         // server hint, file hint, then a replica ID (named elements) and the name
inline constexpr uint32_t kReplicaIdSize = 8;
inline constexpr uint32_t kNameIsFormula = 0x1;
inline constexpr uint32_t kLinkInRecord = 0x2;     // a Notes link holds its 40 bytes, not an index
inline constexpr uint32_t kLongElement = 0x1000;   // a named element's data is kLongElementData long
inline constexpr uint16_t kTypeURL = 1;
inline constexpr uint16_t kTypeNoteLink = 2;
inline constexpr uint16_t kTypeNamedElement = 3;
// After the hints: a Notes link's index (or its link), a named element's data.
inline constexpr uint32_t kLinkIndexSize = 2;
inline constexpr uint32_t kElementData = 8;
inline constexpr uint32_t kLongElementData = 24;
inline constexpr uint16_t kClassImage = 19;
}  // namespace resource_ref

// Storage link of a picture (0xFFC4): where its data lies.
namespace storage_link {
inline constexpr uint32_t kKind = 4;           // 1 an attachment of the note, 4 a URL
inline constexpr uint32_t kTextLength = 10;
inline constexpr uint32_t kText = 24;
inline constexpr uint16_t kAttachment = 1;
inline constexpr uint16_t kURL = 4;
inline constexpr uint16_t kAttachment6 = 6;     // an attachment, as later releases store it
inline constexpr uint32_t kField6 = 6;          // written as 1 by the graphic storage
}  // namespace storage_link

// A picture's horizontal placement (224) and vertical alignment (223).
namespace placement {
inline constexpr uint32_t kValue = 2;
}  // namespace placement

// ---- field (0xFF8A)
inline constexpr uint32_t kFieldKind = 6;

// Table begin (163, 207 inside a table), 14 bytes.
namespace table_begin {
inline constexpr uint32_t kLength = 14;
inline constexpr uint32_t kLeftMargin = 2;
inline constexpr uint32_t kInnerHorizontal = 4;  // 40
inline constexpr uint32_t kInnerVertical = 6;    // 60
inline constexpr uint32_t kColumnSpacing = 8;   // the writer's cell inset
inline constexpr uint32_t kRowSpacing = 10;
inline constexpr uint32_t kFlags = 12;
inline constexpr uint16_t kFitWidth = 0x0001;
inline constexpr uint16_t kCreated = 0x0002;
inline constexpr uint16_t kBordersGrooved = 0x0004;
inline constexpr uint16_t kBordersRidged = 0x0008;
inline constexpr uint16_t kRowsShownApart = 0x0040;
inline constexpr uint16_t kColourStyleBits = 0x6F80;
inline constexpr uint16_t kLeftTop = 0x0080;
inline constexpr uint16_t kTop = 0x0100;
inline constexpr uint16_t kLeft = 0x0200;
inline constexpr uint16_t kAlternatingColumns = 0x0400;
inline constexpr uint16_t kAlternatingRows = 0x0800;
inline constexpr uint16_t kRightTop = 0x2000;
inline constexpr uint16_t kRight = 0x4000;
}  // namespace table_begin

// Table extension (0xFFFB), 44 bytes and the name.
namespace table_extension {
inline constexpr uint32_t kHead = 44;
inline constexpr uint32_t kFlags = 4;
inline constexpr uint32_t kRows = 8;
inline constexpr uint32_t kColumns = 9;
inline constexpr uint32_t kColumnSizing = 10;
inline constexpr uint32_t kDisplay = 18;
inline constexpr uint32_t kMinRowHeight = 20;
inline constexpr uint32_t kBodyColour = 24;
inline constexpr uint32_t kTableColour = 28;
inline constexpr uint32_t kCellBorderColour = 32;  // ColorValue
inline constexpr uint32_t kNameLength = 38;
inline constexpr uint32_t kName = 44;
inline constexpr uint32_t kFit = 0x0001;
inline constexpr uint32_t kDropShadow = 0x0004;
inline constexpr uint32_t kProgrammable = 0x0008;
inline constexpr uint32_t kV4Spacing = 0x0010;     // cells spaced as the version 4 editor did
inline constexpr uint32_t kCellBorderColourUsed = 0x0020;
inline constexpr uint32_t kFitToWindow = 0x0040;
inline constexpr uint32_t kProgrammableTabs = 0x0080;
inline constexpr uint32_t kTabsLeft = 0x0100;
inline constexpr uint32_t kTabsBottom = 0x0200;
inline constexpr uint32_t kTabsRight = 0x0400;
inline constexpr uint32_t kTabSides = kTabsLeft | kTabsBottom | kTabsRight;
enum : uint8_t {
  kBasic = 0,
  kAdvanceOnClick = 1,
  kContinually = 2,
  kOnce = 3,
  kTabbed = 4,
  kProgrammed = 5,
  kOnceOnClick = 6,
  kCaptions = 8,
};
}  // namespace table_extension

// Tab record (0xFF5C), 62 bytes.
namespace table_tabs {
inline constexpr uint32_t kLength = 62;
inline constexpr uint32_t kEqual = 12;
inline constexpr uint32_t kIndent = 14;
inline constexpr uint32_t kFontPresent = 40;  // 14 or more: the font below is there
inline constexpr uint16_t kFontVersion = 14;
inline constexpr uint32_t kFont = 48;
inline constexpr uint32_t kFontColour = 56;   // ColorValue
// A tab record shorter than this has no font, whatever its word at 40 says.
inline constexpr uint32_t kWithFont = kFontColour + 6;
}  // namespace table_tabs

// Cell (164, 208 inside a table), 18 bytes.
namespace table_cell {
inline constexpr uint32_t kLength = 18;
inline constexpr uint32_t kRow = 2;
inline constexpr uint32_t kColumn = 3;
inline constexpr uint32_t kLeft = 4;
inline constexpr uint32_t kRight = 6;
inline constexpr uint32_t kWidthShare = 8;
inline constexpr uint32_t kBorders = 10;
inline constexpr uint32_t kFlags = 11;
inline constexpr uint32_t kBorderWidths = 12;
inline constexpr uint32_t kRowSpan = 14;
inline constexpr uint32_t kColumnSpan = 15;
inline constexpr uint32_t kBackground = 16;
inline constexpr uint8_t kCreatedBorders = 0x55;
inline constexpr uint16_t kCreatedWidths = 0x1111;
inline constexpr uint8_t kBackgroundUsed = 0x01;
inline constexpr uint8_t kCreatedFlags = 0x02;
inline constexpr uint8_t kCentred = 0x20;
inline constexpr uint8_t kBottom = 0x80;
inline constexpr uint8_t kMerged = 0x08;   // lies under a vertical (row) span
inline constexpr uint8_t kSpanned = 0x0C;   // merged, or spanning rows
// Flags: the widths of the word at kBorderWidths (4 bits a side) stand for
// those of the byte at kBorders (2 bits a side); the cell lies under a
// horizontal (column) span.
inline constexpr uint8_t kBordersInWord = 0x02;
inline constexpr uint8_t kUnderColumnSpan = 0x04;
}  // namespace table_cell

// Data flags (87): a count of 32-bit flag words at 2, the element type they
// apply to at 4 (kSigPabReference: the paragraphs of a cell), the words from 10.
namespace data_flags {
inline constexpr uint32_t kCount = 2;
inline constexpr uint32_t kElementType = 4;
inline constexpr uint32_t kWords = 10;
inline constexpr uint32_t kColumnHeader = 0x1;
inline constexpr uint32_t kRowHeader = 0x2;
}  // namespace data_flags

// Row label record (0xFFE3), 140 bytes: the label from 4 (at most 127
// characters, terminated), its kind at 138.
namespace row_label {
inline constexpr uint32_t kLength = 140;
inline constexpr uint32_t kText = 4;
inline constexpr uint32_t kTextMax = 127;
inline constexpr uint32_t kKind = 138;
inline constexpr uint16_t kRowName = 1;
inline constexpr uint16_t kTabLabel = 2;
}  // namespace row_label

// Border record (0xFFFC), 58 bytes.
namespace border {
inline constexpr uint32_t kLength = 58;
inline constexpr uint32_t kFlags = 4;
inline constexpr uint32_t kStyle = 8;
inline constexpr uint32_t kWidthTop = 10;
inline constexpr uint32_t kWidthLeft = 12;
inline constexpr uint32_t kWidthBottom = 14;
inline constexpr uint32_t kWidthRight = 16;
inline constexpr uint32_t kBorderFlags = 22;   // 0x0001 drop shadow
inline constexpr uint32_t kShadowWidth = 24;
inline constexpr uint32_t kPaddingTop = 26;
inline constexpr uint32_t kPaddingLeft = 28;
inline constexpr uint32_t kPaddingBottom = 30;
inline constexpr uint32_t kPaddingRight = 32;
inline constexpr uint32_t kOuterTop = 34;
inline constexpr uint32_t kOuterLeft = 36;
inline constexpr uint32_t kOuterBottom = 38;
inline constexpr uint32_t kOuterRight = 40;
inline constexpr uint32_t kColour = 42;        // ColorValue
inline constexpr uint16_t kDropShadow = 0x0001;
inline constexpr uint16_t kDefaultShadow = 12;
inline constexpr uint16_t kStyleNone = 0;
inline constexpr uint16_t kStyleImage = 10;
}  // namespace border

// Horizontal rule record (0xFFC9), 16 bytes.
namespace rule {
inline constexpr uint32_t kLength = 16;
inline constexpr uint32_t kFlags = 4;
inline constexpr uint32_t kWidth = 8;           // percent with kFitToWindow, else twips
inline constexpr uint32_t kHeight = 10;
inline constexpr uint32_t kColour = 12;         // palette index, 0xFFFF none
inline constexpr uint32_t kGradient = 14;
inline constexpr uint32_t kUseColour = 0x1;
inline constexpr uint32_t kUseGradient = 0x2;
inline constexpr uint32_t kFitToWindow = 0x4;
inline constexpr uint32_t kNo3DShadow = 0x8;
inline constexpr uint16_t kNoColour = 0xFFFF;
}  // namespace rule

// HTML attribute record (0xFF7A, 0xFF7B for a cell): a 26-byte head with six
// text lengths at 4, 6, ... 14, then the texts in that order.
namespace html_attributes {
inline constexpr uint32_t kHead = 26;
inline constexpr int kCount = 6;               // id, class, style, title, other, name
inline constexpr uint32_t kLengths = 4;
inline constexpr uint32_t kIdLength = 4;
inline constexpr uint32_t kClassLength = 6;
inline constexpr uint32_t kStyleLength = 8;
inline constexpr uint32_t kTitleLength = 10;
inline constexpr uint32_t kOtherLength = 12;
inline constexpr uint32_t kNameLength = 14;
// The texts by their index, in the order they are stored.
inline constexpr int kIdText = 0, kClassText = 1, kStyleText = 2, kTitleText = 3, kExtraText = 4, kNameText = 5;
// The six texts may take this much of the 4,096-byte scratch they are
// assembled in.
inline constexpr uint32_t kTextsMax = 4070;
}  // namespace html_attributes

// Alternate text (0xFFCA, 0xFFF8) and caption (0xFF76): the text follows a
// fixed head.
namespace alt_text {
inline constexpr uint32_t kLength = 4;
inline constexpr uint32_t kHead = 12;
}  // namespace alt_text
namespace caption {
inline constexpr uint32_t kHead = 28;
}  // namespace caption

// ---- layers: position (107), box size (106) and background colour (114);
// lengths are 12-byte CSS lengths (flags, a double, a unit byte)
namespace layer_position {
inline constexpr uint32_t kScheme = 2;        // byte: 0 static, 2 relative, 3 fixed, else absolute
inline constexpr uint32_t kZIndex = 4;        // 32-bit
inline constexpr uint32_t kTop = 8;
inline constexpr uint32_t kLeft = 20;
inline constexpr uint32_t kLengthSize = 12;
}  // namespace layer_position
namespace layer_size {
inline constexpr uint32_t kWidth = 2;
inline constexpr uint32_t kHeight = 14;
}  // namespace layer_size
namespace layer_background {
inline constexpr uint32_t kFlags = 2;         // bit 0: a colour is given
inline constexpr uint32_t kRGB = 4;           // red, green, blue bytes
}  // namespace layer_background

// ---- layout regions: the region (183), its elements (184 text box, 186
// field, 192 graphic) and the end (185); positions and sizes in twips
namespace layout_region {
inline constexpr uint32_t kLeft = 2;
inline constexpr uint32_t kWidth = 4;
inline constexpr uint32_t kHeight = 6;
inline constexpr uint32_t kFlags = 8;         // 32-bit
inline constexpr uint32_t kGreyBackground = 0x8;
}  // namespace layout_region
namespace layout_element {
inline constexpr uint32_t kLeft = 2;
inline constexpr uint32_t kTop = 4;
inline constexpr uint32_t kWidth = 6;
inline constexpr uint32_t kHeight = 8;
inline constexpr uint32_t kFont = 10;         // 4-byte font ID
inline constexpr uint32_t kBackgroundFlags = 16;
inline constexpr uint32_t kBackgroundRGB = 18;
inline constexpr uint32_t kTextFlags = 22;    // 32-bit
inline constexpr uint32_t kText = 42;         // a text box's own text, to the record's end
inline constexpr uint16_t kBackgroundGiven = 0x1;
inline constexpr uint16_t kTransparent = 0xC;
inline constexpr uint32_t kBorder = 0x1;
inline constexpr uint32_t kLeftToRight = 0x01000000;
inline constexpr uint32_t kRightToLeft = 0x02000000;
inline constexpr uint32_t kNoBorder = 0x10000000;
inline constexpr uint32_t kCentred = 0x20000000;
inline constexpr uint32_t kRightAligned = 0x40000000;
inline constexpr uint32_t kVerticallyCentred = 0x80000000;
}  // namespace layout_element

// ---- embedded controls and views: the placeholder (0xFFEA) with size and
// colours, and the embedded view (0xFFED)
namespace placeholder {
inline constexpr uint32_t kFlags = 6;         // 32-bit
inline constexpr uint32_t kWidth = 10;        // twips, or percent
inline constexpr uint32_t kHeight = 12;       // twips
inline constexpr uint32_t kBackgroundFlags = 36;
inline constexpr uint32_t kBackgroundRGB = 38;
inline constexpr uint32_t kTextFlags = 42;
inline constexpr uint32_t kTextRGB = 44;
inline constexpr uint32_t kWidthInPercent = 0x1;
inline constexpr uint32_t kScrolling = 0x8;
inline constexpr uint32_t kHeightGiven = 0x4000;
inline constexpr uint16_t kColourGiven = 0x1;
inline constexpr uint16_t kColourOff = 0x8;
// The frame around a keyword field's choices: as the copy of a rendered
// note writes it, and as the engine's rendering of field values does (the
// latter without the 0x40 bit).
inline constexpr uint32_t kKeywordFrameFlags = 0x444A;
inline constexpr uint32_t kFieldValueKeywordFrameFlags = 0x440A;
}  // namespace placeholder
namespace embedded_view {
inline constexpr uint32_t kFormulaLength = 12;
inline constexpr uint32_t kFormula = 32;
}  // namespace embedded_view

// ---- document record of a design note's "$Info" (byte signature 134)
inline constexpr uint32_t kDocRecordBackgroundIndex = 2;
inline constexpr uint32_t kDocRecordFlags = 4;
inline constexpr uint32_t kDocRecordExtBackgroundIndex = 12;
inline constexpr uint32_t kDocRecordColourFlags = 14;
inline constexpr uint32_t kDocRecordColourRGB = 16;     // red, green, blue bytes
inline constexpr uint16_t kDocRecordStructureType = 114;  // its structure type for canonical conversion
inline constexpr uint32_t kDocRecordHostSize = 24;
inline constexpr uint16_t kDocRecordDefaultFlags = 0x0080;

// ---- the print header and footer items ("$Header", "$Footer"): 0xFF8E with
// a 16-bit length, then the font and the text with its terminator
inline constexpr uint32_t kHeaderFooterPitch = 4;        // pitch and family byte (0x20)
inline constexpr uint32_t kHeaderFooterFace = 5;         // face name, 32 bytes, zero-terminated
inline constexpr uint32_t kHeaderFooterFaceSize = 32;
inline constexpr uint32_t kHeaderFooterFontId = 37;      // face, attributes, colour, point size
inline constexpr uint32_t kHeaderFooterTextLength = 41;  // text length with its terminator
inline constexpr uint32_t kHeaderFooterText = 43;        // the fixed part's size

// ---- second view table format of "$ViewFormat" (structure type 43), 38 bytes
namespace view_table2 {
inline constexpr uint32_t kLength = 0;          // its own 16-bit length
inline constexpr uint32_t kBackground = 2;      // 16-bit colour index
inline constexpr uint32_t kTitleFont = 6;       // font IDs, 32-bit each
inline constexpr uint32_t kUnreadFont = 10;
inline constexpr uint32_t kTotalsFont = 14;
inline constexpr uint32_t kHeaderLines = 28;    // byte: lines of the column titles
}  // namespace view_table2
