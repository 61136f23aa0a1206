// The chain of a node's ancestors that the style look-ups read, kept while
// the walk goes on below its elements.
#include "html/import/style_chain.h"

#include <algorithm>
#include <cassert>
#include <cstring>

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
  StyleChainEntry entry{node, KindsOf(node), HeadingLevel(node), StyleWalkKind(node), 0, 0, {}, {}, {}, 0, 0, 0, 0};
  for (size_t walk = 0; walk < kChainWalks; ++walk) {
    for (size_t pass = 0; pass < 2; ++pass) entry.up_all[walk][pass] = entry.up_run[walk][pass] = kLevelUnknown;
  }
  for (int32_t& level : entry.up_own) level = kLevelUnknown;
  return entry;
}

// What an element adds to what the elements above it are (`above` null at
// the root); `level` is the element's index in the chain.
void InheritKinds(StyleChainEntry& entry, const StyleChainEntry* above, size_t level) {
  const uint16_t position = entry.kinds & (kChainSub | kChainSup);
  entry.heading_near = entry.heading ? entry.heading : above ? above->heading_near : 0;
  entry.position_near = position ? position : above ? above->position_near : 0;
  entry.kinds_above = uint16_t(entry.kinds | (above ? above->kinds_above : 0));
  entry.family_end = (entry.kinds & (kChainFixed | kChainFontFaced)) ? int32_t(level)
                     : above                                        ? above->family_end
                                                                    : kLevelNone;
}

// How the fonts' walk for a CSS property treats an element by its kinds:
// passed over without a look-up, ended before it, ended after its look-up.
struct OwnWalkRule {
  uint16_t skips, ends_before, ends_after;
};

constexpr OwnWalkRule kOwnWalkRules[] = {
    {kChainUnderlines | kChainStrikes, 0, 0},  // text-decoration
    {0, 0, 0},                                 // text-shadow
    {0, kChainFontSized, 0},                   // font-size
    {0, kChainFontFaced, kChainFixed},         // font-family
    {0, kChainCell, 0},                        // background-color
    {0, 0, 0},                                 // margin-left
    {0, 0, 0},                                 // padding-left
};
static_assert(std::size(kOwnWalkRules) == kLookWeight);

// The walk made afresh from the node gives the same text from the same
// source (checked in debug builds).
[[maybe_unused]] bool AnswersAsFresh(html_import_context* import, html_node* node, StyleLook look, const char* text,
                                     uint16_t source) {
  const WalkQuery& q = QueryOf(look);
  uint16_t fresh_source = 0;
  int32_t owned = 0;
  char* fresh = StyleAttrElem(node, q.property, q.attribute, q.names[0], q.names[1], q.names[2], q.names[3],
                              &fresh_source, 1, &owned, import->style_sheet, import->second_sheet);
  const bool same = (fresh == nullptr) == (text == nullptr) && (!fresh || std::strcmp(fresh, text) == 0) &&
                    fresh_source == source;
  if (fresh && owned) HtmlFree(fresh);
  return same;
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

inline bool StyleChain::NextLevelInWalk(size_t i, uint8_t kind) const {
  if (i == 0) return false;
  return kind == kStyleWalkAll || entries_[i - 1].walk_kind == kind;
}

void StyleChain::Read(html_import_context* import, StyleChainEntry& entry, StyleLook look, bool own_style,
                     uint32_t bit) {
  const bool styled = Styled(import, entry);
  entry.known |= bit;
  if (ReadLook(import, entry.node, look, own_style, styled)) entry.found |= bit;
}

int32_t StyleChain::AnsweringLevel(html_import_context* import, size_t top, StyleLook look, bool own_style) {
  const uint8_t kind = entries_[top].walk_kind;
  const size_t walk = look - kLookWeight;
  const size_t pass = own_style ? 0 : 1;
  // A walk that starts among blocks or table parts stays among them; one
  // that starts elsewhere reads every level up to the root.
  const bool run = kind != kStyleWalkAll;
  auto kept = [&](size_t i) -> int32_t& { return run ? entries_[i].up_run[walk][pass] : entries_[i].up_all[walk][pass]; };
  int32_t level = kLevelNone;
  size_t last = top;  // the highest level the walk looked at
  for (size_t i = top;; --i) {
    last = i;
    if (kept(i) != kLevelUnknown) {
      level = kept(i);
      break;
    }
    if (Answers(import, entries_[i], look, own_style)) {
      level = int32_t(i);
      break;
    }
    if (!NextLevelInWalk(i, kind)) break;
  }
  // Every level passed over answers as the one the walk stopped at.
  for (size_t j = last; j <= top; ++j) kept(j) = level;
  return level;
}

int32_t StyleChain::Nearest(html_import_context* import, StyleLook look) {
  assert(look < kLookWeight);
  if (entries_.empty()) return kLevelNone;
  const OwnWalkRule& rule = kOwnWalkRules[look];
  const size_t top = entries_.size() - 1;
  int32_t level = kLevelNone;
  size_t last = top;  // the highest level the walk looked at
  for (size_t i = top;; --i) {
    last = i;
    StyleChainEntry& entry = entries_[i];
    if (entry.up_own[look] != kLevelUnknown) {
      level = entry.up_own[look];
      break;
    }
    if (entry.kinds & rule.ends_before) break;
    if (!(entry.kinds & rule.skips) && Has(import, entry, look)) {
      level = int32_t(i);
      break;
    }
    if ((entry.kinds & rule.ends_after) || i == 0) break;
  }
  // Every level passed over answers as the one the walk stopped at.
  for (size_t j = last; j <= top; ++j) entries_[j].up_own[look] = level;
  assert(level == FreshNearest(import, look));
  return level;
}

// The walk of Nearest made level by level without what the levels kept.
int32_t StyleChain::FreshNearest(html_import_context* import, StyleLook look) {
  const OwnWalkRule& rule = kOwnWalkRules[look];
  for (size_t i = entries_.size(); i-- > 0;) {
    StyleChainEntry& entry = entries_[i];
    if (entry.kinds & rule.ends_before) return kLevelNone;
    if (!(entry.kinds & rule.skips) && Has(import, entry, look)) return int32_t(i);
    if (entry.kinds & rule.ends_after) return kLevelNone;
  }
  return kLevelNone;
}

bool StyleChain::MayHaveCss(html_import_context* import, size_t up) {
  if (up >= entries_.size()) return false;
  return Styled(import, entries_[entries_.size() - 1 - up]);
}

bool StyleChain::WalkMayHaveCss(html_import_context* import) {
  if (entries_.empty()) return false;
  const uint8_t kind = top().walk_kind;
  for (size_t i = entries_.size() - 1;; --i) {
    if (Styled(import, entries_[i])) return true;
    if (!NextLevelInWalk(i, kind)) return false;
  }
}

StyleValue StyleChain::Walk(html_import_context* import, StyleLook look) {
  assert(look >= kLookWeight && look < kLookCount);
  if (entries_.empty()) return StyleValue(nullptr, 0, 0);
  // Style attributes first, all the way up; then the sheets, the attribute
  // and the names level by level. The level that answers answers alone.
  const size_t top = entries_.size() - 1;
  const WalkQuery& q = QueryOf(look);
  for (const bool own_style : {true, false}) {
    const int32_t level = AnsweringLevel(import, top, look, own_style);
    if (level == kLevelNone) continue;
    uint16_t source = 0;
    int32_t owned = 0;
    char* text = StyleAttrElem(entries_[size_t(level)].node, q.property, q.attribute, q.names[0], q.names[1],
                               q.names[2], q.names[3], &source, 0, &owned, import->style_sheet, import->second_sheet);
    assert(AnswersAsFresh(import, entries_[top].node, look, text, source));
    return StyleValue(text, text ? owned : 0, source);
  }
  assert(AnswersAsFresh(import, entries_[top].node, look, nullptr, kStyleFromNowhere));
  return StyleValue(nullptr, 0, 0);
}

// Every answer the chain kept for its elements is what a fresh look-up
// gives (checked in debug builds).
bool StyleChain::KeptEntriesHold(html_import_context* import) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    const StyleChainEntry& entry = entries_[i];
    StyleChainEntry fresh = EntryOf(entry.node);
    InheritKinds(fresh, i ? &entries_[i - 1] : nullptr, i);
    if (fresh.kinds != entry.kinds || fresh.heading != entry.heading || fresh.walk_kind != entry.walk_kind ||
        fresh.heading_near != entry.heading_near || fresh.position_near != entry.position_near ||
        fresh.kinds_above != entry.kinds_above || fresh.family_end != entry.family_end)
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
  for (size_t i = kept; i < path_.size(); ++i) {
    entries_.push_back(EntryOf(path_[i]));
    InheritKinds(entries_.back(), i ? &entries_[i - 1] : nullptr, i);
  }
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
