// Element properties written back as property text: the same Key=value words
// that the builders read, appended to a terminated output text. Each writer
// answers one property code of its element or, with the element's "all" code,
// every property it knows; a property already written for the element (its
// flag set in `written`, one flag per code) is not written again. With
// `value_only` the keys and their blanks are left out. Records are read only
// within their length; the output is cut at its size.
#pragma once
#include <cstdint>

#include "richtext/model/model.h"

class KavelRTItem;
struct cdrecord_info;

// Property codes and their "all" codes.
enum : uint16_t {
  kTablePropertyWidth = 0,
  kTablePropertyRowDisplay = 1,
  kTablePropertyRowCycle = 2,
  kTablePropertyTransition = 3,
  kTablePropertyCellBorderStyle = 4,
  kTablePropertyCellBorderColor = 5,
  kTablePropertyColorStyle = 6,
  kTablePropertyColor = 7,
  kTablePropertyBodyColor = 8,
  kTablePropertyBorderEffects = 11,
  kTablePropertyHTMLId = 19,
  kTablePropertyTabsEqual = 26,
  kTablePropertyTabsIndent = 27,
  kTablePropertyTabFont = 28,
  kTablePropertyAll = 29,
  kSectionPropertyHTMLId = 11,
  kSectionPropertyAll = 17,
  kGraphicPropertyAltText = 0,
  kGraphicPropertyCaption = 1,
  kGraphicPropertyHTMLId = 2,
  kGraphicPropertyAll = 17,
  kRulePropertyAll = 12,
  kLayerPropertyHTMLId = 2,
  kLayerPropertyAll = 17,
  kAreaPropertyAll = 8,
};

// A terminated output text of `size` bytes. A pair that does not fit is
// left out whole, and `full` (when given) is set.
struct PropertyText {
  char* text;
  uint32_t size;
  bool* full = nullptr;
};

// Table extension (0xFFFB): codes 0, 1, 5, 7, 8, 11 and 29.
int FormatTableProperties(const uint8_t* record, uint32_t length, PropertyText output, uint16_t code,
                          uint32_t* written, int value_only);
// Table begin (163, 207) of a table without an extension: codes 0, 1, 4, 5, 6 and 29.
int FormatBasicTableProperties(const uint8_t* record, uint32_t length, PropertyText output, uint16_t code,
                               uint32_t* written, int value_only);
// Tab record (0xFF5C): codes 26, 27, 28 and 29; the item names the tab font's face.
int FormatTabProperties(const uint8_t* record, uint32_t length, KavelRTItem* item, PropertyText output,
                        uint16_t code, uint32_t* written, int value_only);
// Row cycle record (225): codes 2 and 29.
int FormatRowCycleProperty(const uint8_t* record, uint32_t length, PropertyText output, uint16_t code,
                           uint32_t* written, int value_only);
// HTML attribute record: codes first to first + 5, and `all`; the prefix is
// "Table", "Section", "Graphic" or "Layer".
int FormatHTMLAttributeProperties(const uint8_t* record, uint32_t length, PropertyText output,
                                  const char* prefix, uint16_t code, uint16_t first, uint16_t all,
                                  uint32_t* written, int value_only);
// Alternate text (0xFFCA, code 0) and caption (0xFF76, code 1); all is 17.
int FormatAltTextProperty(const uint8_t* record, uint32_t length, PropertyText output, uint16_t code,
                          uint32_t* written);
int FormatCaptionProperty(const uint8_t* record, uint32_t length, PropertyText output, uint16_t code,
                          uint32_t* written);
// Horizontal rule node (0xFFC9), with the colour record that may follow it:
// codes 0, 7 to 11 and 12.
int FormatGraphicProperties(const cdrecord_info* node, PropertyText output, uint16_t code, uint32_t* written);
// Layer positioning (107): codes 0, 1, 8 to 11 and 17; box size (106): 15, 16 and 17.
int FormatLayerPosition(const uint8_t* record, uint32_t length, PropertyText output, uint16_t code,
                        uint32_t* written);
int FormatLayerSize(const uint8_t* record, uint32_t length, PropertyText output, uint16_t code,
                    uint32_t* written);
// Image map node (0xFFF4): codes 0 and 1. Image map area node (0xFFF5): 6, 7 and 8.
int FormatMapName(const cdrecord_info* node, PropertyText output, uint16_t code);
int FormatHotspotShape(const cdrecord_info* node, PropertyText output, uint16_t code);

// 1 when the CSS style text holds a declaration of the property: its name
// (any case) followed by blanks and a colon, at the start of the text or
// after a character that is not a letter, a digit or a hyphen. Only the first
// such occurrence decides; 0 for an absent or empty text or name.
int HasCSSProperty(const char* style, const char* name);
