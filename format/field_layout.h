// Layouts of the records that make up a field: offsets from the start of
// each record (its signature at 0, its 16-bit length at 2), and the bits the
// field builders set.
#pragma once
#include <cstdint>

// CDFIELD 0xFF8A: a 36-byte fixed part, then the compiled default,
// translation and validation formulas, the name, the description and the
// choices.
namespace cdfield {
inline constexpr uint32_t kFlags = 4;
inline constexpr uint32_t kDataType = 6;
inline constexpr uint32_t kDelimiters = 8;
inline constexpr uint32_t kNumberDigits = 10;
inline constexpr uint32_t kNumberFormat = 11;
inline constexpr uint32_t kNumberAttributes = 12;
inline constexpr uint32_t kDateFormat = 14;
inline constexpr uint32_t kTimeFormat = 15;
inline constexpr uint32_t kTimeZone = 16;
inline constexpr uint32_t kDateTimeDisplay = 17;
inline constexpr uint32_t kFontId = 18;
inline constexpr uint32_t kDefaultLength = 22;
inline constexpr uint32_t kTranslationLength = 24;
inline constexpr uint32_t kTabOrder = 26;
inline constexpr uint32_t kValidationLength = 28;
inline constexpr uint32_t kNameLength = 30;
inline constexpr uint32_t kDescriptionLength = 32;
inline constexpr uint32_t kChoicesLength = 34;
inline constexpr uint32_t kFixed = 36;

// Flags.
inline constexpr uint16_t kReaderWriter = 0x0001;
inline constexpr uint16_t kEditable = 0x0002;
inline constexpr uint16_t kNames = 0x0004;
inline constexpr uint16_t kStoreDefault = 0x0008;
inline constexpr uint16_t kReaders = 0x0010;
inline constexpr uint16_t kStandard = 0x0080;
inline constexpr uint16_t kComputed = 0x0100;
inline constexpr uint16_t kKeywords = 0x0200;
inline constexpr uint16_t kProtected = 0x0400;
inline constexpr uint16_t kSign = 0x1000;
inline constexpr uint16_t kSeal = 0x2000;
inline constexpr uint16_t kCheckBox = 0x4000;
inline constexpr uint16_t kRadio = 0x8000;
inline constexpr uint16_t kNewValuesAllowed = 0xC000;

// Data types.
inline constexpr uint16_t kRichText = 0x0001;
inline constexpr uint16_t kNumber = 0x0300;
inline constexpr uint16_t kNumberList = 0x0301;
inline constexpr uint16_t kTime = 0x0400;
inline constexpr uint16_t kTimeList = 0x0401;
inline constexpr uint16_t kText = 0x0500;
inline constexpr uint16_t kTextList = 0x0501;
inline constexpr uint16_t kFormula = 0x0600;

// List delimiters: input bits in the low 12 bits, the display delimiter in
// the high 4.
inline constexpr uint16_t kInputDelimiters = 0x0FFF;
inline constexpr uint16_t kDisplayDelimiter = 0xF000;
inline constexpr uint16_t kMultiValueDelimiters = 0x3006;  // comma and semicolon in, semicolon shown
}  // namespace cdfield

// CDEXTFIELD 0xFFB0: two flag words, the entry look-up words, then the two
// entry names and, with a computed HTML formula, its 32-bit length and code.
namespace cdextfield {
inline constexpr uint32_t kFlags1 = 4;
inline constexpr uint32_t kFlags2 = 8;
inline constexpr uint32_t kEntryDatabaseLength = 14;
inline constexpr uint32_t kEntryViewLength = 16;
inline constexpr uint32_t kFixed = 20;

inline constexpr uint32_t kLookupEachChar = 0x00010000;
inline constexpr uint32_t kRefreshOnKeyword = 0x00020000;
inline constexpr uint32_t kEntryHelper = 0x00040000;
inline constexpr uint32_t kDefaultField = 0x00100000;
inline constexpr uint32_t kColumnShift = 25;
inline constexpr uint32_t kColumnMask = 0x0E000000;
inline constexpr uint32_t kFrameSingle = 0x10000000;
inline constexpr uint32_t kFrameNone = 0x20000000;
inline constexpr uint32_t kFrameMask = 0x30000000;
inline constexpr uint32_t kComboInterface = 0x40000000;
inline constexpr uint32_t kListInterface = 0x80000000;

inline constexpr uint32_t kRefreshChoices = 0x01;
inline constexpr uint32_t kComputedHtml = 0x02;
inline constexpr uint32_t kHideDelimiters = 0x04;
inline constexpr uint32_t kPassword = 0x20;
inline constexpr uint32_t kUseApplet = 0x40;
inline constexpr uint32_t kShownAsControl = 0x80;
inline constexpr uint32_t kControlSizesItself = 0x200;
}  // namespace cdextfield

// CDEXT2FIELD 0xFFFE: 80 bytes, then the currency symbols and date/time
// separators whose lengths it holds.
namespace cdext2field {
inline constexpr uint32_t kFixed = 80;
inline constexpr uint32_t kSymbolLength1 = 6;
inline constexpr uint32_t kSymbolLength2 = 10;
inline constexpr uint32_t kSymbolLength3 = 14;
inline constexpr uint32_t kCurrencyPreference = 28;
inline constexpr uint32_t kCurrencyFlags = 30;
inline constexpr uint32_t kSymbolLength4 = 31;
inline constexpr uint32_t kCountry = 35;
inline constexpr uint32_t kDateTimePreference = 47;
inline constexpr uint32_t kDateTimeFlags = 48;
inline constexpr uint32_t kDayOfWeekFormat = 56;
inline constexpr uint32_t kYearFormat = 57;
inline constexpr uint32_t kMonthFormat = 58;
inline constexpr uint32_t kDayFormat = 59;
inline constexpr uint32_t kSeparatorLengths = 60;  // four 8-bit lengths
inline constexpr uint32_t kDateDisplay = 64;
inline constexpr uint32_t kDateSpecials = 65;
inline constexpr uint32_t kTimeDisplay = 66;
inline constexpr uint32_t kDefaultCountry = 840;
}  // namespace cdext2field

// CDEMBEDDEDCTL 0xFFF7, 36 bytes.
namespace cdembeddedctl {
inline constexpr uint32_t kLength = 36;
inline constexpr uint32_t kStyle = 4;
inline constexpr uint32_t kFlags = 8;
inline constexpr uint32_t kWidth = 10;
inline constexpr uint32_t kHeight = 12;
inline constexpr uint32_t kVersion = 14;
inline constexpr uint32_t kType = 16;
inline constexpr uint32_t kMaxChars = 18;
inline constexpr uint32_t kMaxLines = 20;
inline constexpr uint32_t kPercentage = 22;

inline constexpr uint32_t kStyleCreated = 0x80000000;
inline constexpr uint16_t kWidthIsPercentage = 0x20;
}  // namespace cdembeddedctl

// CDIDNAME 0xFF7A: six 16-bit lengths (ID, class, style, title, other,
// name) at 4 to 14, ten zero bytes, then the six texts.
namespace cdidname {
inline constexpr uint32_t kFixed = 26;
inline constexpr uint32_t kLengths = 4;
inline constexpr int kTexts = 6;
}  // namespace cdidname

// CDEVENT 0xFFF9, 32 bytes, and CDBLOBPART 0xFFDC, 18 bytes and its data.
namespace cdevent {
inline constexpr uint32_t kLength = 32;
inline constexpr uint32_t kFlags = 4;
inline constexpr uint32_t kEventType = 8;
inline constexpr uint32_t kActionType = 10;
inline constexpr uint32_t kActionLength = 12;
inline constexpr uint32_t kSignatureLength = 16;
inline constexpr uint16_t kJavaScript = 4;
}  // namespace cdevent

namespace cdblobpart {
inline constexpr uint32_t kFixed = 18;
inline constexpr uint32_t kOwner = 4;
inline constexpr uint32_t kDataLength = 6;
inline constexpr uint32_t kMaximum = 8;
}  // namespace cdblobpart

// The event entry 0xFF5F of a form's "$HTMLCode", 16 bytes: platform,
// event, action type, a reserved word, 32-bit flags.
namespace cdevententry {
inline constexpr uint32_t kLength = 16;
inline constexpr uint32_t kPlatform = 4;
inline constexpr uint32_t kEvent = 6;
inline constexpr uint32_t kActionType = 8;
inline constexpr uint16_t kPlatformWeb = 2;
inline constexpr uint16_t kActionJavaScriptEvent = 7;
inline constexpr uint16_t kEventLoad = 13;
inline constexpr uint16_t kEventSubmit = 16;
}  // namespace cdevententry

// Keyword choices 0xFF8F: the font of the choice texts, the choice count n,
// the flags, one state byte per choice ('1' selected), the text list's entry
// count, n 16-bit text lengths, then the texts.
namespace cdkeyword {
inline constexpr uint32_t kFontId = 4;
inline constexpr uint32_t kCount = 8;
inline constexpr uint32_t kFlags = 10;
inline constexpr uint32_t kStates = 12;
inline constexpr uint16_t kRadio = 0x0001;          // clear: check boxes
inline constexpr uint16_t kColumnMask = 0x000E;     // columns minus 1, from bit 1
inline constexpr uint16_t kFrameMask = 0x0030;
inline constexpr uint16_t kFrameNone = 0x0020;
inline constexpr uint16_t kFieldsetBits = 0x8001;   // a combo or list box written as a fieldset
inline constexpr uint8_t kSelected = '1';
}  // namespace cdkeyword

// Keyword frame 0xFFEA: the size of a choice control in twips.
namespace cdkeywordframe {
inline constexpr uint32_t kWidth = 10;
inline constexpr uint32_t kHeight = 12;
}  // namespace cdkeywordframe

// Field hint 0xFFE9: the placeholder's length, the placeholder from 14.
namespace cdfieldhint {
inline constexpr uint32_t kLength = 4;
inline constexpr uint32_t kText = 14;
}  // namespace cdfieldhint

// A MIME part item (TYPE_MIME_PART): a 20-byte header, then the boundary
// text, the headers text and the body.
namespace mimepart {
inline constexpr uint32_t kVersion = 0;      // 16 bits, 2
inline constexpr uint32_t kFlags = 2;        // 32 bits
inline constexpr uint32_t kPartType = 6;     // 8 bits
inline constexpr uint32_t kByteCount = 8;    // 16 bits: boundary + headers + body
inline constexpr uint32_t kBoundaryLength = 10;
inline constexpr uint32_t kHeadersLength = 12;
inline constexpr uint32_t kFixed = 20;
inline constexpr uint16_t kVersionValue = 2;
inline constexpr uint32_t kHasBoundary = 0x1;
inline constexpr uint32_t kHasHeaders = 0x2;
inline constexpr uint32_t kBodyInFile = 0x4;
inline constexpr uint32_t kSharedAttachment = 0x8;  // the body's $FILE is the document's own attachment
inline constexpr uint8_t kPrologue = 1;
inline constexpr uint8_t kBody = 2;
inline constexpr uint8_t kEpilogue = 3;
}  // namespace mimepart

// A message header item (TYPE_RFC822_TEXT) as the MIME export writes it: a
// 14-byte descriptor (a 16-bit word holding the descriptor's size, a 32-bit
// flags word, the 16-bit lengths of the native value, the header's name,
// the delimiter and the header's body), then the four texts. The older
// 8-byte form has the version 1 in its first word and no native value.
namespace rfc822text {
inline constexpr uint32_t kSizeWord = 0;
inline constexpr uint32_t kFlags = 2;
inline constexpr uint32_t kNativeLength = 6;
inline constexpr uint32_t kNameLength = 8;
inline constexpr uint32_t kDelimiterLength = 10;
inline constexpr uint32_t kBodyLength = 12;
inline constexpr uint32_t kFixed = 14;
inline constexpr uint32_t kExportFlags = 10;
}  // namespace rfc822text
