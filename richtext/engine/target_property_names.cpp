// The names of the target properties of each element type, by index.
#include <iterator>

#include "richtext/engine/chunkdef.h"
#include "richtext/engine/target_property_names.h"
#include "session/session.h"

namespace {

// Translates between the index of a target property and its name, separately for each element
// type. Both lookups first find the type's entry through ListOfType; one then searches the names,
// the other reads a single slot. The position of a name in its table is its index, so inserting or
// moving a name changes the indexes that callers see. An entry may have a count but no names, and
// a table may have empty slots, so both are tested before a name is used.
struct target_property_list {
  int16_t type;
  uint16_t count;
  const char* const* names;  // `count` slots, some without a name; nullptr for none
};

constexpr const char* kTableNames[] = {
    "TableWidth", "RowDisplay", "RowCycleMilliseconds", "Transition", "CellBorderStyle",
    "CellBorderColor", "TableColorStyle", "TableColor", "TableBodyColor", "BorderStyle",
    "BorderColor", "BorderEffects", "BorderShadow", "BorderThicknessLeft", "BorderThicknessTop",
    "BorderThicknessRight", "BorderThicknessBottom", "R4Spacing", "TableName", "TableHTMLId",
    "TableHTMLClass", "TableHTMLStyle", "TableHTMLTitle", "TableHTMLOther", "TableHTMLName",
    "TabSide", "TabsEqual", "TabsIndent", "TabFont",
};

constexpr const char* kSectionNames[] = {
    "BorderColor", "BorderStyle", "BorderInvisible", "ExpandEditing", "ExpandPreview",
    "ExpandPrinting", "ExpandReading", "Expanded", "PreviewOnly", "EditorsOnly",
    "TitleHiddenExpanded", "SectionHTMLId", "SectionHTMLClass", "SectionHTMLStyle",
    "SectionHTMLTitle", "SectionHTMLOther", "SectionHTMLName",
};

// Seventeen properties, of which the first eight have names.
constexpr const char* kGraphicNames[17] = {
    "AltText", "Caption", "GraphicHTMLId", "GraphicHTMLClass", "GraphicHTMLStyle",
    "GraphicHTMLTitle", "GraphicHTMLOther", "GraphicHTMLName",
};

constexpr const char* kHRNames[] = {
    "FitToWindow", "HRHTMLId", "HRHTMLClass", "HRHTMLStyle", "HRHTMLTitle", "HRHTMLOther",
    "HRHTMLName", "No3DShadow", "UseColor", "UseGradient", "Width", "Height",
};

constexpr const char* kLayerNames[] = {
    "Top", "Left", "LayerHTMLId", "LayerHTMLClass", "LayerHTMLStyle", "LayerHTMLTitle",
    "LayerHTMLOther", "LayerHTMLName", "Scheme", "ZIndex", "BrowserLeftOffset",
    "BrowserRightOffset", "BackgroundImage", "BackgroundRepeat", "BackgroundColor", "Width",
    "Height",
};

// Takes the count from the array's own size, so the two cannot drift apart. kGraphicNames is
// declared with 17 slots and gives 17, although only eight are filled.
template <size_t N>
constexpr target_property_list Named(int16_t type, const char* const (&names)[N]) {
  return {type, static_cast<uint16_t>(N), names};
}

// Types not listed have no target properties.
constexpr target_property_list kTargetProperties[] = {
    Named(CHUNK_TABLE, kTableNames),
    Named(CHUNK_SECTION, kSectionNames),
    Named(CHUNK_GRAPHIC, kGraphicNames),
    Named(CHUNK_HR, kHRNames),
    Named(CHUNK_LAYER, kLayerNames),
    {CHUNK_IMAGEMAP, 1, nullptr},
    {CHUNK_GRAPHICHOTSPOT, 8, nullptr},
};

const target_property_list* ListOfType(int type) {
  for (const target_property_list& list : kTargetProperties) {
    if (list.type == type) return &list;
  }
  return nullptr;
}

}  // namespace

uint16_t FindPropertyValueIndex(int type, const char* name) {
  const target_property_list* list = ListOfType(type);
  if (!list) return 0;
  // The count is one past the last index and so means "not found". An image map has a count of 1
  // and no names: whatever the name, the answer is 1.
  if (!name || !*name || !list->names) return list->count;
  for (uint16_t i = 0; i < list->count; ++i) {
    // Empty slots are null and must be passed over before the compare. For a graphic, "caption"
    // stops at 1, while an unknown name runs through all slots and gives 17.
    if (list->names[i] && CompareAsciiNoCase(list->names[i], name) == 0) return i;
  }
  return list->count;
}

const char* GetPropertyValueName(int type, uint16_t index) {
  const target_property_list* list = ListOfType(type);
  // For a graphic, index 17 is refused here, while 8 to 16 pass and read an empty slot, which is
  // null as well.
  if (!list || !list->names || index >= list->count) return nullptr;
  return list->names[index];
}
