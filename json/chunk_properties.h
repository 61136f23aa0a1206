// The chunk's script properties (chunk_properties.def) by name: kProp<name>
// is a property's ID, from format/chunk_property_codes.def; every row has a
// code and every code a row. The engine acts on some of them under the same
// code in the table of actions; those are checked to agree here.
#pragma once
#include <cstdint>

#include "format/script_member_codes.h"
#include "richtext/model/model.h"

namespace script {

using namespace ::script_codes::chunk;

inline constexpr uint32_t kChunkPropertyCodes[] = {
#define TARNO_CHUNK_PROPERTY(name, type, flags, get, set) kProp##name,
#define TARNO_CHUNK_PROPERTY_UNNAMED(key, type, flags, get, set) kProp##key,
#include "json/chunk_properties.def"
};
static_assert(sizeof(kChunkPropertyCodes) / sizeof(kChunkPropertyCodes[0]) == script_codes::chunk::kCodeCount,
              "a chunk property code has no row in chunk_properties.def");

// The properties the engine acts on, each with its row in the table of actions.
inline constexpr struct {
  uint16_t property;
  uint16_t action;
} kPropertyActions[] = {
    {kPropContainsSomething, kActionContainsSomething},
    {kPropContainsText, kActionContainsText},
    {kPropExists, kActionPropertyExists},
    {kPropFirstRecord, kActionPropertyFirstRecord},
    {kPropRecordType, kActionRecordType},
    {kPropCellIsMerged, kActionCellIsMerged},
    {kPropTargetColumn, kActionTargetColumn},
    {kPropTargetRow, kActionTargetRow},
    {kPropMaxRightMargin, kActionMaxRightMargin},
    {kPropInsideHotspot, kActionInsideHotspot},
    {kPropComplexText, kActionComplexText},
    {kPropOnlyAttachments, kActionOnlyAttachments},
};

constexpr bool PropertyActionsAgree() {
  for (const auto& pair : kPropertyActions)
    if (pair.property != pair.action) return false;
  return true;
}
static_assert(PropertyActionsAgree(), "a chunk property's ID differs from its action's code");

}  // namespace script
