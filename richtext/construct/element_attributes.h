// Records that recur across the element builders and their readers: the
// border record, the horizontal rule, the HTML attribute record of an element
// (id, class, style, title, other attributes, name) and the CSS length held
// inside positioning and size records. Each reader fills its record from the
// Key=value words of a property text; an absent key leaves its field alone.
// The records' layouts are in richtext/records/record_layout.h.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"
#include "richtext/records/records.h"

class RAZAviZiredod;
struct cdwriter_info;

// Border: fills or changes the border record from the border keys of the
// text (only for signature 0xFFFC). With `new_record` the caller has zeroed
// the record and set signature and length. Returns 0.
[[nodiscard]] plat::STATUS ParseBorderProperties(RAZAviZiredod* session, uint16_t signature, uint8_t* record,
                                   const char* properties, int32_t new_record);
// A border width text ("thin", "medium", "thick", "1in", "2.54cm", "72pt",
// "12px", "1em", "3") in pixels at 96 per inch; `fallback` when unusable.
uint16_t BorderWidthToPixels(const char* text, uint16_t fallback);

// Horizontal rule: "FitToWindow=", "No3DShadow=", "Color=", "GradientColor=".
// Returns 0; acts on signature 0xFFC9 only.
[[nodiscard]] plat::STATUS ParseGraphicProperties(RAZAviZiredod* session, uint16_t signature, uint8_t* record,
                                    const char* properties, int32_t new_record);

// The six values of "<prefix>HTMLID=" ... "<prefix>HTMLName=" in a property
// text, each at most 4,095 characters and empty for an absent key; with
// `name_fallback`, "<prefix>Name=" stands in for an absent "<prefix>HTMLName=".
struct HtmlAttributeTexts {
  std::string values[html_attributes::kCount];
  uint32_t total = 0;  // sum of the lengths
};
HtmlAttributeTexts ReadHtmlAttributeTexts(const char* properties, const char* prefix, int name_fallback);
// Lays the texts out behind the record's 26-byte head and sets the six
// lengths and the record length (26 + the texts, not rounded). The record
// has room for them.
void LayOutHtmlAttributes(uint8_t* record, const HtmlAttributeTexts& texts);

// The element's HTML attribute record: the caller has zeroed its head and set
// signature and length 26; `record` has room for 26 + 4,070 bytes. 1 when at
// least one attribute got a non-empty value, else 0. Texts that would pass
// 4,070 bytes together are refused: the record keeps its empty head, 0.
int ParseHTMLAttributeProperties(RAZAviZiredod* session, uint8_t* record, const char* prefix,
                                 const char* properties);

// Writes the element's HTML attribute record (`signature` 0xFF7A, 0xFF7B for
// a table cell) of the prefixed keys when at least one has a value, in a
// record as long as its texts (exact length word, passed even): every text
// the option reader gives is kept. 0 when there is nothing to write, else
// the status of the buffer or the write.
[[nodiscard]] plat::STATUS WriteHtmlAttributeRecord(RAZAviZiredod* session, uint16_t signature, const char* prefix,
                                                    const char* properties, cdwriter_info* writer);

// CSS length, 12 bytes inside positioning and size records.
#pragma pack(push, 1)
struct CSSLength {
  uint16_t flags;   // 0x1 auto, 0x2 inherit
  double length;
  uint8_t unit;     // 0 none, 1 twips, 2 pixels, 3 percent, 4 em, 5 ex, 6 characters
  uint8_t zero;
};
#pragma pack(pop)
static_assert(sizeof(CSSLength) == 12);

enum : uint16_t { kCSSAuto = 0x1, kCSSInherit = 0x2 };
enum : uint8_t {
  kCSSUnitNone = 0,
  kCSSUnitTwips = 1,
  kCSSUnitPixels = 2,
  kCSSUnitPercent = 3,
  kCSSUnitEm = 4,
  kCSSUnitEx = 5,
  kCSSUnitCharacters = 6,
};

// Reads a CSS length ("2in", "50%", "auto"); with `accumulate` the number
// is added to the value in place. Nonzero when the text named a unit or a
// keyword, 0 when it named none.
int ParseCSSLength(CSSLength* value, const char* text, int accumulate);
// Appends the value as CSS text ("auto", "2.000000in", "12px") to the
// terminated text in `output` of `size` bytes (cut to fit).
void FormatCSSLength(const CSSLength* value, char* output, uint32_t size);
