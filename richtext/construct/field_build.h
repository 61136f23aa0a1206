// What the steps of the field-definition builder share: the five records
// under construction and what the property string says of the field.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"
#include "richtext/construct/property_values.h"

namespace construct_detail {

// Multiplicity from "Multiple=": Yes, No (or absent), or another value, which
// gives a single-valued data type but leaves the delimiter options open.
enum class Multiplicity { kSingle, kMultiple, kUnspecified };

struct FieldRecords {
  uint8_t* field;       // CDFIELD, fixed part (variable parts laid out last)
  uint8_t* extension;   // CDEXTFIELD
  uint8_t* extension2;  // CDEXT2FIELD
  uint8_t* control;     // CDEMBEDDEDCTL, signature 0 when the field has none
  uint8_t* attributes;  // CDIDNAME, signature 0 when the field has none
  Multiplicity multiplicity;
  bool has_control() const;
  bool multiple() const { return multiplicity == Multiplicity::kMultiple; }
  // "Multiple=" Yes or a value other than No: the delimiter options apply.
  bool takes_delimiters() const { return multiplicity != Multiplicity::kSingle; }
};

// A switch read as YES (any case) or anything else: sets or clears the bits
// when the key is present.
void SwitchDword(PropertyReader& options, const char* key, uint8_t* record, uint32_t offset, uint32_t bits);
void SwitchWord(PropertyReader& options, const char* key, uint8_t* record, uint32_t offset, uint16_t bits);

// Compiles a formula; the compiled bytes (empty when the compiler gives
// none) or the compiler's status.
[[nodiscard]] plat::STATUS CompileFormula(const char* text, uint32_t length, std::vector<uint8_t>* compiled);

// The type word: data type, flags, extension flags and control style, then
// the number or date/time options of the type.
void ApplyFieldType(const char* type, PropertyReader& options, FieldRecords& records);
// The kind word ("Editable", "Computed", ...).
void ApplyFieldKind(const char* kind, FieldRecords& records);
// The general options read for every type; a "ComputedHTML=" formula that
// does not compile returns the compiler's status.
[[nodiscard]] plat::STATUS ApplyGeneralFieldOptions(PropertyReader& options, FieldRecords& records,
                                      std::vector<uint8_t>* computed_html);

// The choices part of a keyword field: a text list or a compiled formula;
// the number of choices for the column count.
struct FieldChoices {
  std::vector<uint8_t> bytes;
  uint32_t count = 0;
};
[[nodiscard]] plat::STATUS BuildFieldChoices(const char* text, uint16_t length, PropertyReader& options, FieldChoices* choices);
// The keyword column count and frame of the extension's first flags.
void ApplyKeywordLayout(PropertyReader& options, uint32_t choice_count, FieldRecords& records);

}  // namespace construct_detail
