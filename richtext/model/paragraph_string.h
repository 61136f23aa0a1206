// Paragraph strings: the text form of paragraph attributes ("LEFTMARGIN=1.5
// Justify=CENTER HIDE_READ +BULLET"), read into paragraph definitions with
// masks of flag bits to set and clear and markers of what each string named.
#pragma once
#include <cstdint>

// The extended paragraph definition (record 0xFF82), 90 bytes.
#pragma pack(push, 1)
struct CDPABDEFEXT {
  uint16_t Signature;
  uint16_t Length;
  uint16_t PABID;
  uint16_t JustifyMode;       // 0 left, 1 right, 2 full, 3 centre, 4 none
  uint16_t LineSpacing;       // 0 single, 1 one and a half, 2 double
  uint16_t ParagraphSpacingBefore;
  uint16_t ParagraphSpacingAfter;
  uint16_t LeftMargin;        // twips
  uint16_t RightMargin;
  uint16_t FirstLineLeftMargin;
  uint16_t Tabs;              // count; 0: Tab[0] holds the uniform interval
  int16_t Tab[20];
  uint16_t Flags;
  uint32_t TabTypes;          // 2 bits per stop: 0 left, 1 right, 2 decimal, 3 centre
  uint16_t Flags2;
  uint16_t LeftMarginOffset;
  uint16_t LeftMarginPercent;
  uint16_t FirstLineLeftMarginOffset;
  uint16_t FirstLineLeftMarginPercent;
  uint16_t RightMarginOffset;
  uint16_t RightMarginPercent;
  uint32_t ExtensionFlags;    // 0x1: Flags3 present
  uint32_t Flags3;
};
#pragma pack(pop)
static_assert(sizeof(CDPABDEFEXT) == 90);

inline constexpr int kPabMarkerCount = 21;

// Set markers: which attributes a string named.
enum PabMarker : int {
  kMarkLeftMargin = 0,
  kMarkRightMargin = 1,
  kMarkFirstLeftMargin = 2,
  kMarkAbove = 3,
  kMarkBelow = 4,
  kMarkInterLine = 5,
  kMarkTabs = 6,
  kMarkTabInterval = 7,
  kMarkJustify = 8,
  kMarkFlags = 9,         // the definition's own flag fields carry values
  kMarkSetMask = 10,
  kMarkClearMask = 11,
  kMarkLeftMarginMode = 12,
  kMarkRightMarginMode = 13,
  kMarkFirstLeftMarginMode = 14,
  kMarkShiftLeftOffset = 15,
  kMarkShiftRightOffset = 16,
  kMarkShiftLeftPercent = 17,
  kMarkShiftRightPercent = 18,
  kMarkListSet = 19,
  kMarkListClear = 20,
};

// Input and output of KavelRTItem::ParseParagraphString. The definitions
// (0: the setting string, 1: the match string) keep the caller's values in
// the fields the strings do not name; the six masks accumulate over both
// strings from the caller's values.
struct pabstring_info {
  CDPABDEFEXT definitions[2];
  uint16_t flags_set;
  uint16_t flags_clear;
  uint16_t flags2_set;
  uint16_t flags2_clear;
  uint16_t flags3_set;
  uint16_t flags3_clear;
  uint32_t list_set[2];    // list-style words (0x001 LIST_TYPE ... 0x400 UPPER_ROMAN_LIST)
  uint32_t list_clear[2];
  int32_t shift_left_offset;   // twips; setting string only
  int32_t shift_right_offset;
  int32_t shift_left_percent;
  int32_t shift_right_percent;
  uint32_t markers[2][kPabMarkerCount];
};

// The parser behind KavelRTItem::ParseParagraphString: 0, or 1028 when the
// setting string (or the output block) is null, nothing written then.
uint16_t ParseParagraphStrings(const char* ParagraphSpecs, const char* MatchParagraphSpecs, pabstring_info* out);

// Inches (a leading decimal number; any unit after it is ignored) as twips,
// truncated toward zero.
int64_t InchesToTwips(const char* value);

// The flag words of one string: plain flag words, margin-mode words, list
// words and NO_FLAGS, into its definition, list words and marker row and
// the shared masks of `out`.
void ParsePabFlagWords(const char* text, pabstring_info* out, CDPABDEFEXT* def,
                       uint32_t* list_set, uint32_t* list_clear, uint32_t* markers);
