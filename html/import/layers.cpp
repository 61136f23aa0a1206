// Layers of positioned div elements.
#include "html/import/layers.h"

#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "html/import/css_lookup.h"
#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "html/import/option_words.h"
#include "html/import/paragraph_spacing.h"
#include "html/import/style_value.h"
#include "html/parser/parser.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

// Handed to GetStyleInteger as the default, so getting 999 back means no z-index was found; a div
// that really says 999 reads the same and then counts only through kPlaceWords.
constexpr int32_t kNoZIndex = 999;
const char* const kPlaceWords[] = {"position", "left", "top", "bottom", "right"};
// Each entry serves both as the CSS property looked up and as the word written, and the array
// order is the order of the output.
const char* const kLayerWords[] = {"position", "left", "top", "right", "bottom", "width", "height", "background-color"};

// A value that no quote can hold, or that would read as a word of its own,
// is left out: the page does not steer the layer's other properties.
void AddWord(std::string& out, const char* name, const std::string& value) {
  (void)AppendOptionWord(&out, name, value);
}

}  // namespace

// Without `use_sheets` both sheet pointers stay null and the place words are read from the inline
// style alone.
int IsPositionedElement(html_import_context* import, html_node* node, int use_sheets) {
  css_stylesheet* sheet = use_sheets ? import->style_sheet : nullptr;
  css_stylesheet* second = use_sheets ? import->second_sheet : nullptr;
  if (GetStyleInteger(node, "z-index", sheet, second, kNoZIndex) != kNoZIndex) return 1;
  for (const char* name : kPlaceWords) {
    // Presence decides, not the value: "left: 0" makes the node positioned just as "left: 40px"
    // does.
    const StyleValue value = use_sheets ? ElementStyleOf(import, node, name) : InlineStyleOf(node, name);
    if (value) return 1;
  }
  return 0;
}

// Unlike IsPositionedElement this has no inline-only mode; a node with none of the properties
// gives an empty string.
std::string LayerProperties(html_import_context* import, html_node* node) {
  std::string out;
  for (const char* name : kLayerWords)
    if (const StyleValue value = ElementStyleOf(import, node, name)) AddWord(out, name, value.get());
  // The class and id in the Notes character set, as the page's text.
  if (const char* value = GetAttributeValue(node, "class"))
    AddWord(out, "LayerHTMLClass", ParsedTextInNotesSet(import, value));
  if (const char* value = GetAttributeValue(node, "id")) AddWord(out, "LayerHTMLID", ParsedTextInNotesSet(import, value));
  return out;
}

[[nodiscard]] plat::STATUS ConvertLayer(rtaction_info* context, html_import_context* import, html_node* node) {
  // The default here is 0, not kNoZIndex, so a div positioned by "left" alone gets z-index 0.
  const int32_t z = GetStyleInteger(node, "z-index", import->style_sheet, import->second_sheet, 0);
  const std::string properties = LayerProperties(import, node);
  const std::string paragraph = CalcParagraphFromHTML(import, node);
  // Without a chunk or its item the paragraph step is skipped and import->status keeps its value;
  // the layer is created either way.
  if (ActionChunk(context) && ActionChunk(context)->Item)
    import->status = ItemCalls().ParseParagraphString(ActionChunk(context)->Item, paragraph.c_str(), nullptr,
                                                      ActionParagraphChange(context));
  return CreateLayer(ClampedWord(z), context, properties.c_str(), nullptr, {});
}
