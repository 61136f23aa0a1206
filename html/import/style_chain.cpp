// The chain of a node's ancestors that the style look-ups read, kept while
// the walk goes on below its elements.
#include "html/import/style_chain.h"

#include <algorithm>
#include <cassert>

#include "html/import/css_lookup.h"
#include "html/import/css_presence.h"
#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "html/import/paragraph_spacing.h"
#include "html/import/style_value.h"
#include "html/parser/parser.h"
#include "session/session.h"

namespace {

// A walk of StyleAttrElem: the property, the HTML attribute and the element
// names it reads.
struct WalkQuery {
  const char* property;
  const char* attribute;
  const char* names[4];
};

constexpr WalkQuery kWalks[] = {
    {"font-weight", nullptr, {"b", "strong", nullptr, nullptr}},
    {"font-style", nullptr, {"i", "em", "var", "dfn"}},
    {"color", "color", {nullptr, nullptr, nullptr, nullptr}},
    {"direction", "dir", {nullptr, nullptr, nullptr, nullptr}},
    {"font", nullptr, {nullptr, nullptr, nullptr, nullptr}},
};

constexpr const char* kOwnProperties[] = {"text-decoration", "text-shadow", "font-size",  "font-family",
                                          "background-color", "margin-left", "padding-left"};

static_assert(std::size(kOwnProperties) == kLookWeight);
static_assert(std::size(kWalks) == kLookCount - kLookWeight);

const WalkQuery& QueryOf(StyleLook look) { return kWalks[look - kLookWeight]; }

bool IsStart(const html_node* node) { return node && node->type == StartTag && node->element; }
bool Named(const html_node* node, const char* name) { return IsStart(node) && NodeNamed(node, name); }

uint8_t HeadingLevel(const html_node* node) {
  const char* e = node->element;
  if (!IsStart(node) || (e[0] != 'h' && e[0] != 'H') || e[1] < '1' || e[1] > '6' || e[2]) return 0;
  return uint8_t(e[1] - '0');
}

// Only the names that begin with the element's first letter are compared.
uint16_t KindsOf(const html_node* node) {
  if (!node || !node->element) return 0;
  uint16_t kinds = 0;
  switch (AsciiLower(node->element[0])) {
    case 'a':
      if (Named(node, "a")) kinds |= kChainUnderlines | kChainAnchor;
      if (NodeNamed(node, "a")) kinds |= kChainNamedA;
      break;
    case 'c':
      if (Named(node, "code")) kinds |= kChainFixed;
      break;
    case 'f':
      if (Named(node, "font")) {
        kinds |= kChainFont;
        if (GetAttributeValue(node, "size")) kinds |= kChainFontSized;
        if (GetAttributeValue(node, "face")) kinds |= kChainFontFaced;
      }
      break;
    case 'k':
      if (Named(node, "kbd")) kinds |= kChainFixed;
      break;
    case 's':
      if (Named(node, "s") || Named(node, "strike")) kinds |= kChainStrikes;
      if (Named(node, "sub")) kinds |= kChainSub;
      if (Named(node, "sup")) kinds |= kChainSup;
      if (Named(node, "samp")) kinds |= kChainFixed;
      break;
    case 't':
      if (Named(node, "tt")) kinds |= kChainFixed;
      if (Named(node, "td") || Named(node, "th")) kinds |= kChainCell;
      break;
    case 'u':
      if (Named(node, "u")) kinds |= kChainUnderlines;
      break;
    default: break;
  }
  return kinds;
}

StyleChainEntry EntryOf(html_node* node) {
  return {node, KindsOf(node), HeadingLevel(node), StyleWalkKind(node), 0, 0};
}

bool Found(char* value, int32_t owned) {
  if (value && owned) HtmlFree(value);
  return value != nullptr;
}

// The look-up made afresh on the element; without `styled` the element is
// known to have no CSS value at all, and only its attribute and name are read.
bool ReadLook(html_import_context* import, html_node* node, StyleLook look, bool own_style, bool styled) {
  if (look < kLookWeight) return styled && bool(ElementStyleOf(import, node, kOwnProperties[look]));
  const WalkQuery& q = QueryOf(look);
  int32_t owned = 0;
  if (own_style) {
    if (!styled) return false;
    char* value = GetStyleValue(node, q.property, &owned, nullptr, nullptr);
    return Found(value, owned);
  }
  uint16_t source = 0;
  char* value = StyleAttrElem(node, styled ? q.property : nullptr, q.attribute, q.names[0], q.names[1], q.names[2],
                              q.names[3], &source, 0, &owned, import->style_sheet, import->second_sheet);
  return Found(value, owned);
}

// Whether the element can have a CSS value, asked once.
constexpr uint32_t kStyledBit = 1u << 31;
static_assert(kLookWeight + 2 * (kLookCount - kLookWeight) < 31);

bool Styled(html_import_context* import, StyleChainEntry& entry) {
  if (!(entry.known & kStyledBit)) {
    entry.known |= kStyledBit;
    if (MayHaveStyleValues(entry.node, import->style_sheet, import->second_sheet)) entry.found |= kStyledBit;
  }
  return (entry.found & kStyledBit) != 0;
}

}  // namespace

void StyleChain::Read(html_import_context* import, StyleChainEntry& entry, StyleLook look, bool own_style,
                     uint32_t bit) {
  const bool styled = Styled(import, entry);
  entry.known |= bit;
  if (ReadLook(import, entry.node, look, own_style, styled)) entry.found |= bit;
}

// The walk's levels: the last element, and up from it while a walk that
// starts on a block or table part meets more of them.
size_t StyleChain::WalkBottom() const {
  assert(!entries_.empty());
  const size_t top = entries_.size() - 1;
  const uint8_t kind = entries_[top].walk_kind;
  size_t bottom = top;
  while (bottom > 0 && (kind == kStyleWalkAll || entries_[bottom - 1].walk_kind == kind)) --bottom;
  return bottom;
}

bool StyleChain::MayHaveCss(html_import_context* import, size_t up) {
  if (up >= entries_.size()) return false;
  return Styled(import, entries_[entries_.size() - 1 - up]);
}

bool StyleChain::WalkMayHaveCss(html_import_context* import) {
  if (entries_.empty()) return false;
  for (size_t i = WalkBottom(); i < entries_.size(); ++i)
    if (Styled(import, entries_[i])) return true;
  return false;
}

StyleValue StyleChain::Walk(html_import_context* import, StyleLook look) {
  assert(look >= kLookWeight && look < kLookCount);
  if (entries_.empty()) return StyleValue(nullptr, 0, 0);
  const size_t top = entries_.size() - 1;
  const size_t bottom = WalkBottom();
  // Style attributes first, all the way up; then the sheets, the attribute
  // and the names level by level. The level that answers answers alone.
  for (const bool own_style : {true, false}) {
    for (size_t i = top + 1; i-- > bottom;) {
      if (!Answers(import, entries_[i], look, own_style)) continue;
      const WalkQuery& q = QueryOf(look);
      uint16_t source = 0;
      int32_t owned = 0;
      char* text = StyleAttrElem(entries_[i].node, q.property, q.attribute, q.names[0], q.names[1], q.names[2],
                                 q.names[3], &source, 0, &owned, import->style_sheet, import->second_sheet);
      return StyleValue(text, text ? owned : 0, source);
    }
  }
  return StyleValue(nullptr, 0, 0);
}

// Every answer the chain kept for its elements is what a fresh look-up
// gives (checked in debug builds).
bool StyleChain::KeptEntriesHold(html_import_context* import) {
  for (const StyleChainEntry& entry : entries_) {
    const StyleChainEntry fresh = EntryOf(entry.node);
    if (fresh.kinds != entry.kinds || fresh.heading != entry.heading || fresh.walk_kind != entry.walk_kind)
      return false;
    for (uint8_t look = 0; look < kLookCount; ++look) {
      for (const bool own_style : {true, false}) {
        if (look < kLookWeight && !own_style) continue;
        const uint32_t bit = LookBit(StyleLook(look), own_style);
        if ((entry.known & bit) &&
            ReadLook(import, entry.node, StyleLook(look), own_style, true) != ((entry.found & bit) != 0))
          return false;
      }
    }
  }
  return true;
}

void StyleChain::Reach(html_import_context* import, html_node* node) {
  if (import->root != root_ || import->sheet_generation != sheet_generation_) {
    entries_.clear();
    root_ = import->root;
    sheet_generation_ = import->sheet_generation;
  }
  path_.clear();
  for (html_node* n = node; n; n = n->parent) path_.push_back(n);
  std::reverse(path_.begin(), path_.end());
  size_t kept = 0;
  while (kept < entries_.size() && kept < path_.size() && entries_[kept].node == path_[kept]) ++kept;
  entries_.resize(kept);
  assert(KeptEntriesHold(import));
  for (size_t i = kept; i < path_.size(); ++i) entries_.push_back(EntryOf(path_[i]));
}

void StartStyleChain(html_import_context* import) {
  ReleaseStyleChain(import);
  import->style_chain = new StyleChain;
}

StyleChain* WalkStyleChain(html_import_context* import) { return static_cast<StyleChain*>(import->style_chain); }

void ForgetStyleChain(html_import_context* import) {
  if (import && import->style_chain) static_cast<StyleChain*>(import->style_chain)->Clear();
}

void ReleaseStyleChain(html_import_context* import) {
  delete static_cast<StyleChain*>(import->style_chain);
  import->style_chain = nullptr;
}
