// Where the fields of the fixed records that the library reads and writes by
// hand lie: byte offsets from the start of a record in host layout (its
// signature and length first), and the records' fixed lengths.
#pragma once
#include <cstdint>

// ---- every record
inline constexpr uint32_t kRecordLengthField = 2;   // the 16-bit length of a word record

// ---- paragraph definition (0xFF82)
inline constexpr uint32_t kPabId = 4;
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
// Flags (the word at kPabFlags).
inline constexpr uint16_t kPabFlagPageBreak = 0x0001;
inline constexpr uint16_t kPabFlagBullet = 0x0400;
inline constexpr uint16_t kPabFlagHiddenByFormula = 0x0800;
inline constexpr uint16_t kPabFlagNumbered = 0x1000;

// ---- paragraph reference (131) and hide formula (0xFFBB)
inline constexpr uint32_t kPabRefId = 2;
inline constexpr uint32_t kPabRefLength = 4;
inline constexpr uint32_t kHideFormulaPabId = 4;

// ---- text (0xFF85, 0xFFE4)
inline constexpr uint32_t kTextFont = 4;            // the 4-byte font identifier
inline constexpr uint32_t kTextChars = 8;           // the characters; also the empty record's length

// ---- BEGIN and END (221, 222)
inline constexpr uint32_t kGroupVersion = 2;
inline constexpr uint32_t kGroupSignature = 4;      // the signature of the element opened or closed
inline constexpr uint32_t kGroupLength = 6;

// ---- table begin (163, 207)
inline constexpr uint32_t kTableInset = 8;          // the cells' inner margin, twips
inline constexpr uint8_t kTableBeginLength = 14;

// ---- table cell (164, 208)
inline constexpr uint32_t kCellRow = 2;
inline constexpr uint32_t kCellColumn = 3;
inline constexpr uint32_t kCellLeft = 4;
inline constexpr uint32_t kCellRight = 6;
inline constexpr uint32_t kCellWidthShare = 8;
inline constexpr uint32_t kCellBorderKinds = 10;
inline constexpr uint32_t kCellFlags = 11;
inline constexpr uint32_t kCellBorderWidths = 12;
inline constexpr uint32_t kCellRowSpan = 14;
inline constexpr uint32_t kCellColumnSpan = 15;
inline constexpr uint32_t kCellBackground = 16;
inline constexpr uint8_t kTableCellLength = 18;
// Flags (the byte at kCellFlags).
inline constexpr uint8_t kCellFlagMerged = 0x08;
inline constexpr uint8_t kCellFlagsSpanned = 0x0C;  // merged, or spanning rows

// ---- pre-table record (0xFFFB)
inline constexpr uint32_t kPreTableFlags = 4;
inline constexpr uint32_t kPreTableRows = 8;
inline constexpr uint32_t kPreTableColumns = 9;
inline constexpr uint32_t kPreTableNameLength = 38;
inline constexpr uint32_t kPreTableName = 44;
inline constexpr uint32_t kPreTableLength = 44;

// ---- hotspot begin (0xFFA9, 0xFFAD, 0xFF7E, 0xFF74)
inline constexpr uint32_t kHotspotKind = 4;
inline constexpr uint32_t kHotspotFlags = 6;
inline constexpr uint32_t kHotspotDataLength = 10;
inline constexpr uint32_t kHotspotData = 12;
inline constexpr uint32_t kHotspotBeginLength = 12;

// ---- resource records (0xFFF6 and those laid out like it)
inline constexpr uint32_t kResourceKind = 8;

// ---- HTML attributes (0xFF7A, 0xFF7B): six text lengths, then the texts
inline constexpr uint32_t kHtmlAttributeIdLength = 4;
inline constexpr uint32_t kHtmlAttributeClassLength = 6;
inline constexpr uint32_t kHtmlAttributeStyleLength = 8;
inline constexpr uint32_t kHtmlAttributeTitleLength = 10;
inline constexpr uint32_t kHtmlAttributeOtherLength = 12;
inline constexpr uint32_t kHtmlAttributeNameLength = 14;
inline constexpr uint32_t kHtmlAttributeTexts = 26;

// ---- graphic (153)
inline constexpr uint32_t kGraphicLength = 28;

// ---- field (0xFF8A)
inline constexpr uint32_t kFieldKind = 6;
