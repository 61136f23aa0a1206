// The image map of a picture: each area of the map that usemap names
// becomes an image-map hotspot; an area without a link hands its script to
// the chunk's scripting event instead.
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "KavelRTChunk.h"
#include "html/import/image_attributes.h"
#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "html/parser/parser.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

constexpr char kDefaultScriptAttribute[] = "onclick";

void HandOverAreaScript(rtaction_info* context, html_import_context* import, html_node* area) {
  char name[kOptionValueMax + 1] = {};
  const char* attribute =
      import->options && GetOptionValue(import->options, "UseForOnClick=", name) && *name ? name : kDefaultScriptAttribute;
  const char* script = GetAttributeValue(area, attribute);
  if (!script || !ActionChunk(context)) return;
  (void)ItemCalls().RaiseReplaceHTMLScripting(ActionChunk(context), area->element, attribute, "Javascript", script,  // the event's answer is not used: the area gives no hotspot either way
                                              import->options ? import->options : "");
}

bool IsArea(const html_node* node) { return node && node->element && NodeNamed(node, "area"); }

// The next element among the siblings (text between areas does not part
// them).
const html_node* NextElement(const html_node* node) {
  for (node = node->next; node && !node->element; node = node->next) {
  }
  return node;
}

// The page's maps by lowered name, for the tree they were read from.
struct MapIndex {
  const html_node* root = nullptr;
  std::unordered_map<std::string, html_node*> maps;
};

std::string Lowered(const char* text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// The first map of that name (any case) in the order the tree is searched.
// The maps are indexed once per parsed page: a page of many pictures with
// maps would search the whole tree once per picture.
html_node* FindImageMap(html_import_context* import, const char* name) {
  auto* index = static_cast<MapIndex*>(import->map_index);
  if (!index) {
    index = new (std::nothrow) MapIndex;
    if (!index) return FindElementWithAttribute(import->root->first_child, "map", "name", name, 0);
    import->map_index = index;
  }
  if (index->root != import->root) {
    index->maps.clear();
    index->root = import->root;
    for (html_node* map : FindAllElementsNamed(import->root->first_child, "map"))
      if (const char* value = GetAttributeValue(map, "name")) index->maps.emplace(Lowered(value), map);
  }
  const auto found = index->maps.find(Lowered(name));
  return found == index->maps.end() ? nullptr : found->second;
}

}  // namespace

void ReleaseImageMapIndex(html_import_context* import) {
  delete static_cast<MapIndex*>(import->map_index);
  import->map_index = nullptr;
}

[[nodiscard]] plat::STATUS ConvertImageMap(rtaction_info* context, html_import_context* import,
                                           const std::string& usemap) {
  if (usemap.size() < 2 || usemap[0] != '#' || !import->root) return 0;
  html_node* map = FindImageMap(import, usemap.c_str() + 1);
  if (!map) return 0;
  plat::STATUS status = 0;
  uint32_t first = 1;
  const char* options = import->options ? import->options : "";
  for (html_node* child = map->first_child; child; child = child->next) {
    if (!IsArea(child)) continue;
    const char* href = GetAttributeValue(child, "href");
    if (!href) {
      HandOverAreaScript(context, import, child);
      continue;
    }
    const uint32_t last = IsArea(NextElement(child)) ? 0 : 1;
    status = CreateImageMapHotspot(GetAttributeValue(child, "shape"), GetAttributeValue(child, "coords"), href,
                                   GetAttributeValue(child, "id"), GetAttributeValue(child, "target"), first, last,
                                   options, uint32_t(std::strlen(options)), {}, context);
    first = 0;
  }
  return status;
}
