// The chunk's script properties (chunk_properties.def) by name: kProp<name>
// is a property's ID, from format/chunk_property_codes.def; every row has a
// code and every code a row. The engine acts on some of them under the same
// code in the table of actions; those are checked to agree here.
#pragma once
#include <cstdint>

#include "format/script_member_codes.h"
#include "richtext/model/model.h"

namespace script {

inline constexpr uint32_t kChunkPropertyCodes[] = {
#define TARNO_CHUNK_PROPERTY(name, type, flags, get, set) ::script_codes::chunk::kProp##name,
#define TARNO_CHUNK_PROPERTY_UNNAMED(key, type, flags, get, set) ::script_codes::chunk::kProp##key,
#include "json/chunk_properties.def"
};
static_assert(sizeof(kChunkPropertyCodes) / sizeof(kChunkPropertyCodes[0]) == ::script_codes::chunk::kCodeCount,
              "a chunk property code has no row in chunk_properties.def");

// The properties the engine acts on, each with its row in the table of actions.
inline constexpr struct {
  uint16_t property;
  uint16_t action;
} kPropertyActions[] = {
    {::script_codes::chunk::kPropContainsSomething, kActionContainsSomething},
    {::script_codes::chunk::kPropContainsText, kActionContainsText},
    {::script_codes::chunk::kPropExists, kActionPropertyExists},
    {::script_codes::chunk::kPropFirstRecord, kActionPropertyFirstRecord},
    {::script_codes::chunk::kPropRecordType, kActionRecordType},
    {::script_codes::chunk::kPropCellIsMerged, kActionCellIsMerged},
    {::script_codes::chunk::kPropTargetColumn, kActionTargetColumn},
    {::script_codes::chunk::kPropTargetRow, kActionTargetRow},
    {::script_codes::chunk::kPropMaxRightMargin, kActionMaxRightMargin},
    {::script_codes::chunk::kPropInsideHotspot, kActionInsideHotspot},
    {::script_codes::chunk::kPropComplexText, kActionComplexText},
    {::script_codes::chunk::kPropOnlyAttachments, kActionOnlyAttachments},
};

constexpr bool PropertyActionsAgree() {
  for (const auto& pair : kPropertyActions)
    if (pair.property != pair.action) return false;
  return true;
}
static_assert(PropertyActionsAgree(), "a chunk property's ID differs from its action's code");

}  // namespace script
