// Table records and their properties: the table begin, the table extension
// (display mode, colours, name) with its tab record, cells, row settings and
// the table end; the reader that fills them from a property string, and the
// process-wide switches of the table being built.
#pragma once
#include <cstdint>

#include "platform/types.h"

class RAZAviZiredod;
struct cdwriter_info;
struct rtaction_info;

// Table begin (163, 207 inside a table), 14 bytes.
namespace table_begin {
inline constexpr uint32_t kLength = 14;
inline constexpr uint32_t kLeftMargin = 2;
inline constexpr uint32_t kInnerHorizontal = 4;  // 40
inline constexpr uint32_t kInnerVertical = 6;    // 60
inline constexpr uint32_t kColumnSpacing = 8;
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
}  // namespace table_cell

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

// Reads the table properties of a property string into a table begin (163,
// 207), a tab record (0xFF5C), a table extension (0xFFFB) or a border record
// (0xFFFC); other signatures are left alone. With `new_record` the fields start
// from the builder's defaults. `capacity` is the size of the record's buffer:
// a table name that would not fit is not taken. `context` (may be null) gives
// the item whose fonts name the tab font's face. Returns the status of the
// tab font's parse for a tab record, else 0.
plat::STATUS ParseTableProperties(RAZAviZiredod* session, rtaction_info* context, uint16_t signature,
                                  uint8_t* record, uint32_t capacity, const char* properties,
                                  int32_t new_record);

// The row label record of a text (cut to `length` and to 127 characters).
plat::STATUS WriteRowLabelRecord(const char* text, uint32_t length, uint16_t kind, cdwriter_info* writer);

// Process-wide switches of the table being built, set by the table methods
// before the append request: automatic width (the view switch, cleared for a
// table made from a view) and a hide-when formula waiting in the session's
// return text area.
void SetTableViewSwitch(int32_t on);
void SetTableHideFormulaSwitch(int32_t on);
int32_t TableViewSwitch();
int32_t TableHideFormulaSwitch();
