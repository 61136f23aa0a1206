// The chunk's script properties (chunk_properties.def) by name: kProp<name>
// is a property's ID. The engine acts on some of them under the same code in
// the table of actions; those are checked to agree here.
#pragma once
#include <cstdint>

#include "richtext/model/model.h"

namespace script {

enum : uint16_t {
#define TARNO_CHUNK_PROPERTY(name, id, type, flags) kProp##name = (id),
#define TARNO_CHUNK_PROPERTY_UNNAMED(key, id, type, flags) kProp##key = (id),
#include "json/chunk_properties.def"
};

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
