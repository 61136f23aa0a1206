// The style sheet of the item's named paragraph styles ("RestoreCSSRefs="):
// one rule per named style, with its element and class, its paragraph
// definition, font and colour.
#include <cstdlib>
#include <cstring>
#include <string>

#include "html/import/import.h"
#include "render/attribute_helpers.h"
#include "render/paragraph_records.h"
#include "render/paragraphs.h"
#include "render/record_steps.h"
#include "richtext/construct/construct.h"

using namespace pararec;

namespace {

// Rebuilds the context's sheet of restored styles from the item's records. BuildNamedStyleSheet
// first releases the sheet of an earlier run, then walks the record chain from CurrentRecord and
// turns each style-name record with a usable name into one rule. The sheet is allocated with the
// first rule, so RestoredStyles stays null when no record yields one.
constexpr uint32_t kStyleNameAt = 8;
constexpr uint32_t kStyleNameMax = 35;
constexpr uint32_t kStyleFontAt = 44;

// The name ends at a NUL, at the end of the record or after 35 bytes, whichever comes first. A
// record of 8 bytes or fewer gives an empty name, which the caller skips.
std::string StyleName(const cdrecord_info* r) {
  if (r->record_length <= kStyleNameAt) return {};
  const auto* text = reinterpret_cast<const char*>(r->data + kStyleNameAt);
  const size_t room = std::min<size_t>(r->record_length - kStyleNameAt, kStyleNameMax);
  return std::string(text, strnlen(text, room));
}

void AddNamedRule(render_info* c, const cdrecord_info* r, const std::string& name) {
  auto* rule = static_cast<css_rule*>(std::malloc(sizeof(css_rule)));
  if (!rule) return;
  InitCssRule(rule);
  // The first dot splits the name: "p.note" becomes element p with class note, ".note" a class
  // alone, and "note" an element alone.
  const size_t dot = name.find('.');
  if (dot == 0)
    AddCssRuleSelector(rule, nullptr, name.c_str() + 1, 0);
  else if (dot != std::string::npos)
    AddCssRuleSelector(rule, name.substr(0, dot).c_str(), name.c_str() + dot + 1, 0);
  else
    AddCssRuleSelector(rule, name.c_str(), nullptr, 0);
  rule->paragraph_id = Word(r, 6);
  if (Dword(r, 2) & 1) {
    rule->font = Dword(r, kStyleFontAt);
    // The colour is the third byte of the font value just read, at offset 46. An index of 240 or
    // more is not looked up and gives 0.
    const uint8_t colour = Byte(r, kStyleFontAt + 2);
    rule->colour = colour < 240 ? PaletteColor(colour) : 0;
  }
  if (!c->RestoredStyles) {
    c->RestoredStyles = static_cast<css_stylesheet*>(std::malloc(sizeof(css_stylesheet)));
    if (!c->RestoredStyles) {
      // No sheet owns the rule yet, so it has to be deleted here.
      DeleteCssRule(rule);
      return;
    }
    InitCssStyleSheet(c->RestoredStyles);
  }
  if (!InsertCssElementRule(c->RestoredStyles, rule)) DeleteCssRule(rule);
}

}  // namespace

void AddCssRuleSelector(css_rule* rule, const char* element, const char* class_name,
                        uint32_t combinator) {
  const bool has_element = element && *element;
  const bool has_class = class_name && *class_name;
  if (!rule || (!has_element && !has_class)) return;
  auto* memory = static_cast<css_selector*>(std::calloc(1, sizeof(css_selector)));
  if (!memory) return;
  css_selector* selector = InitCssSelector(memory, has_element ? element : "", combinator);
  if (!selector) {
    std::free(memory);
    return;
  }
  if (has_class && !AddCssCondition(selector, "class", class_name, kCssConditionContainsWord) &&
      !has_element) {
    DeleteCssSelector(selector);
    return;
  }
  // The new selector goes to the head of the rule's chain, and the earlier ones stay reachable
  // through `enclosing`.
  selector->enclosing = rule->selector;
  rule->selector = selector;
}

uint16_t BuildNamedStyleSheet(render_info* c) {
  if (!c) return 0;
  ReleaseNamedStyleSheet(c);
  for (const cdrecord_info* r = c->CurrentRecord; r; r = r->next) {
    if (r->record_type != kSigStyleName) continue;
    const std::string name = StyleName(r);
    if (!name.empty() && name[0] != '[') AddNamedRule(c, r, name);
  }
  return 0;
}

void ReleaseNamedStyleSheet(render_info* c) {
  if (!c) return;
  DeleteCssStyleSheet(c->RestoredStyles);
  c->RestoredStyles = nullptr;
  c->CurrentRestoredStyle = nullptr;
}
