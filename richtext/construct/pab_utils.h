// Paragraph-definition utilities: applying a parsed paragraph string to a
// definition, testing a definition against a parsed match string, comparing
// two definitions for merging, and writing a definition back as text.
#pragma once
#include <cstdint>
#include <string>

struct CDPABDEFEXT;

// List-style words of paragraph strings.
enum : uint32_t {
  kListAny = 0x001,
  kListBullet = 0x002,
  kListNumbers = 0x004,
  kListChecked = 0x008,
  kListCircle = 0x010,
  kListSquare = 0x020,
  kListUnchecked = 0x040,
  kListLowerAlpha = 0x080,
  kListLowerRoman = 0x100,
  kListUpperAlpha = 0x200,
  kListUpperRoman = 0x400,
  kListStyles = 0x7FE,
};

// Property codes of DescribeParagraphDefinition's short forms.
enum : uint16_t {
  kPabPropertyParagraphType = 2658,
  kPabPropertyListType = 2659,
};

// Applies the setting string's definition (`source`, element 0 of the
// parser's pair), masks, list words, shifts and set markers to `definition`
// (a 90-byte area whose length word says how much of it is the record);
// `source` and `markers` may change. Callers do not use the result.
uint16_t AdjustParagraphDefinition(CDPABDEFEXT* definition, CDPABDEFEXT* source, uint16_t flags_set,
                                   uint16_t flags_clear, uint16_t flags2_set, uint16_t flags2_clear,
                                   uint16_t flags3_set, uint16_t flags3_clear, uint32_t list_set,
                                   uint32_t list_clear, int32_t shift_left_offset,
                                   int32_t shift_right_offset, int32_t shift_left_percent,
                                   int32_t shift_right_percent, uint32_t* markers,
                                   uint32_t automatic_list_indent, uint32_t force_flags3);
// 1 when the definition agrees with every attribute the match string named.
int ParagraphDefinitionsMatch(const CDPABDEFEXT* definition, const CDPABDEFEXT* match, uint32_t list_set,
                              uint32_t list_clear, const uint32_t* markers);
// 1 when the two definitions are the same but for their IDs (and their tabs
// without `keep_tabs`, their lengths without `compare_lengths`); never for a
// definition hidden by a formula. `unused` is not read.
int ParagraphDefinitionsEqual(const void* unused, const CDPABDEFEXT* a, const CDPABDEFEXT* b,
                              int compare_lengths, int keep_tabs);
// The bytes that decide ParagraphDefinitionsEqual with lengths and tabs
// compared: two definitions are equal exactly when both give a key and the
// keys are the same. False (no key) for a definition hidden by a formula.
bool ParagraphDefinitionEqualityKey(const CDPABDEFEXT* definition, std::string* key);
// The definition as text into `destination` of `size` bytes (cut to fit):
// "ul", "ol" or "p" for code 2658, the list type for 2659, else the
// paragraph string, without its default entries when `omit_defaults`.
// `unused` is not read.
void DescribeParagraphDefinition(const void* unused, const CDPABDEFEXT* definition, char* destination,
                                 uint32_t size, int omit_defaults, uint16_t property);

// List styles of a definition.
bool ParagraphHasListStyle(const CDPABDEFEXT* definition, uint32_t style);
bool ParagraphHasAnyListStyle(const CDPABDEFEXT* definition, uint32_t styles);
void RemoveParagraphList(CDPABDEFEXT* definition);
void GiveParagraphListStyle(CDPABDEFEXT* definition, uint32_t style);
