// The chain of a node's ancestors that the style look-ups read, kept while
// the walk goes on below its elements.
#include "html/import/style_chain.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <string_view>

#include "html/import/css_fonts.h"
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

// A bit per lower-case letter a to z; none for any other character.
constexpr uint32_t LetterBit(char c) { return c >= 'a' && c <= 'z' ? 1u << (c - 'a') : 0; }

// The first letters of a walk's element names: an element that begins with
// none of them is none of them.
constexpr uint32_t NameLeads(const WalkQuery& q) {
  uint32_t leads = 0;
  for (const char* name : q.names) leads |= name ? LetterBit(name[0]) : 0;
  return leads;
}
constexpr auto kWalkNameLeads = [] {
  std::array<uint32_t, std::size(kWalks)> leads{};
  for (size_t walk = 0; walk < leads.size(); ++walk) leads[walk] = NameLeads(kWalks[walk]);
  return leads;
}();

bool IsStart(const html_node* node) { return node && node->type == StartTag && node->element; }

uint8_t HeadingLevel(const html_node* node) {
  const char* e = node->element;
  if (!IsStart(node) || (e[0] != 'h' && e[0] != 'H') || e[1] < '1' || e[1] > '6' || e[2]) return 0;
  return uint8_t(e[1] - '0');
}

// The element's name in lower case when it is no longer than the longest
// name the kinds compare ("strike"); empty otherwise.
std::string_view ShortLowerName(const html_node* node, char (&buffer)[8]) {
  if (!node || !node->element) return {};
  size_t length = 0;
  for (const char* c = node->element; *c; ++c) {
    if (length == 6) return {};
    buffer[length++] = AsciiLower(*c);
  }
  return {buffer, length};
}

// The name is lower-cased once and compared whole.
uint16_t KindsOf(const html_node* node) {
  char buffer[8];
  const std::string_view name = ShortLowerName(node, buffer);
  if (name.empty()) return 0;
  uint16_t kinds = name == "a" ? kChainNamedA : 0;
  if (!IsStart(node)) return kinds;
  if (name == "a") kinds |= kChainUnderlines | kChainAnchor;
  else if (name == "u") kinds |= kChainUnderlines;
  else if (name == "s" || name == "strike") kinds |= kChainStrikes;
  else if (name == "sub") kinds |= kChainSub;
  else if (name == "sup") kinds |= kChainSup;
  else if (name == "tt" || name == "samp" || name == "code" || name == "kbd") kinds |= kChainFixed;
  else if (name == "td" || name == "th") kinds |= kChainCell;
  else if (name == "font") {
    kinds |= kChainFont;
    if (GetAttributeValue(node, "size")) kinds |= kChainFontSized;
    if (GetAttributeValue(node, "face")) kinds |= kChainFontFaced;
  }
  return kinds;
}

StyleChainEntry EntryOf(html_node* node) {
  StyleChainEntry entry{node, KindsOf(node), HeadingLevel(node), StyleWalkKind(node), 0, 0, {}, {}, {}, 0, 0, 0, 0,
                        false, false, 0, {}, {}, {}, {}, {}};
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

// WalkProperty's answer is what StyleOf gives made afresh from the node
// (checked in debug builds).
[[maybe_unused]] bool PropertyAsFresh(html_import_context* import, html_node* node, const char* property,
                                      const StyleValue& kept) {
  const StyleValue fresh = StyleOf(import, node, property, nullptr, 1);
  return bool(fresh) == bool(kept) && (!fresh || std::strcmp(fresh.get(), kept.get()) == 0) &&
         fresh.source() == kept.source();
}

bool Found(char* value, int32_t owned) {
  if (value && owned) HtmlFree(value);
  return value != nullptr;
}

// The look-up made afresh on the element.
bool ReadLook(html_import_context* import, html_node* node, StyleLook look, bool own_style) {
  if (look == kLookFamily) {
    // A family that names nothing is none: the walk goes on past it.
    const StyleValue family = ElementStyleOf(import, node, kOwnProperties[look]);
    return family && FamilyNamesAFace(family.get());
  }
  if (look < kLookWeight) return bool(ElementStyleOf(import, node, kOwnProperties[look]));
  const WalkQuery& q = QueryOf(look);
  int32_t owned = 0;
  if (own_style) {
    char* value = GetStyleValue(node, q.property, &owned, nullptr, nullptr);
    return Found(value, owned);
  }
  uint16_t source = 0;
  char* value = StyleAttrElem(node, q.property, q.attribute, q.names[0], q.names[1], q.names[2], q.names[3], &source,
                              0, &owned, import->style_sheet, import->second_sheet);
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

// A walk that starts among blocks or table parts stays among them; one that
// starts elsewhere reads every level up to the root: each keeps its answers.
inline int32_t& StyleChain::KeptLevel(size_t i, uint8_t kind, StyleLook look, bool own_style) {
  StyleChainEntry& entry = entries_[i];
  const size_t walk = look - kLookWeight;
  const size_t pass = own_style ? 0 : 1;
  return kind != kStyleWalkAll ? entry.up_run[walk][pass] : entry.up_all[walk][pass];
}

void StyleChain::Read(html_import_context* import, StyleChainEntry& entry, StyleLook look, bool own_style,
                     uint32_t bit) {
  if (!Styled(import, entry)) {
    ReadWithoutCss(import, entry);
    return;
  }
  entry.known |= bit;
  if (ReadLook(import, entry.node, look, own_style)) entry.found |= bit;
}

// An element that no CSS can reach has no value of its own and answers a
// walk by its HTML attribute or its name alone: every look-up is read at
// once, the first time one is asked (as the element joins the chain).
void StyleChain::ReadWithoutCss([[maybe_unused]] html_import_context* import, StyleChainEntry& entry) {
  const html_node* node = entry.node;
  const uint32_t lead = LetterBit(node->element ? AsciiLower(node->element[0]) : '\0');
  uint32_t found = 0;
  for (uint8_t look = kLookWeight; look < kLookCount; ++look) {
    const WalkQuery& q = QueryOf(StyleLook(look));
    // Most elements have no attribute a walk reads and none of its names.
    if (!(q.attribute && node->attributes) && !(kWalkNameLeads[look - kLookWeight] & lead)) continue;
    if (AttributeOrName(node, q.attribute, q.names).source != kStyleFromNowhere) found |= LookBit(StyleLook(look), false);
  }
  entry.known |= kEveryLook;
  entry.found = (entry.found & ~kEveryLook) | found;
  assert(KeptLooksHold(import, entry));
}

template <class KeptOf, class AnswersAt>
int32_t StyleChain::NearestAnswering(size_t top, KeptOf&& kept, AnswersAt&& answers) {
  const uint8_t kind = entries_[top].walk_kind;
  int32_t level = kLevelNone;
  size_t last = top;  // the highest level the walk looked at
  for (size_t i = top;; --i) {
    last = i;
    if (kept(i) != kLevelUnknown) {
      level = kept(i);
      break;
    }
    if (answers(i)) {
      level = int32_t(i);
      break;
    }
    if (!NextLevelInWalk(i, kind)) break;
  }
  // Every level passed over answers as the one the walk stopped at.
  for (size_t j = last; j <= top; ++j) kept(j) = level;
  return level;
}

int32_t StyleChain::AnsweringLevel(html_import_context* import, size_t top, StyleLook look, bool own_style) {
  const uint8_t kind = entries_[top].walk_kind;
  return NearestAnswering(
      top, [&](size_t i) -> int32_t& { return KeptLevel(i, kind, look, own_style); },
      [&](size_t i) { return Answers(import, entries_[i], look, own_style); });
}

uint32_t StyleChain::PropertyNumber(const char* property) {
  for (size_t number = 0; number < properties_.size(); ++number)
    if (properties_[number] == property) return uint32_t(number);
  properties_.emplace_back(property);
  return uint32_t(properties_.size() - 1);
}

PropertyLevels& StyleChain::LevelsOf(size_t i, uint32_t number) {
  std::vector<PropertyLevels>& levels = entries_[i].properties;
  if (levels.size() <= number) levels.resize(number + 1);
  return levels[number];
}

bool StyleChain::PropertyAnswers(html_import_context* import, size_t i, uint32_t number, const char* property,
                                 size_t pass) {
  PropertyLevels& levels = LevelsOf(i, number);
  const uint8_t bit = uint8_t(1u << pass);
  if (!(levels.known & bit)) {
    levels.known = uint8_t(levels.known | bit);
    // An element that no CSS can reach has no value in either pass.
    html_node* node = entries_[i].node;
    bool has = false;
    if (Styled(import, entries_[i]) && (pass == 0 || import->style_sheet || import->second_sheet)) {
      int32_t owned = 0;
      char* value = pass == 0 ? GetStyleValue(node, property, &owned, nullptr, nullptr)
                              : GetStyleValueFromSheets(node, property, &owned, import->style_sheet,
                                                        import->second_sheet);
      has = Found(value, owned);
    }
    if (has) levels.found = uint8_t(levels.found | bit);
  }
  return (levels.found & bit) != 0;
}

inline StyleChain::Step StyleChain::NearestStep(html_import_context* import, size_t i, StyleLook look) {
  StyleChainEntry& entry = entries_[i];
  const OwnWalkRule& rule = kOwnWalkRules[look];
  if (entry.kinds & rule.ends_before) return Step::kEnds;
  if (!(entry.kinds & rule.skips) && Has(import, entry, look)) return Step::kAnswers;
  if ((entry.kinds & rule.ends_after) || i == 0) return Step::kEnds;
  return Step::kGoesOn;
}

int32_t StyleChain::ReadNearest(html_import_context* import, StyleLook look) {
  assert(look < kLookWeight);
  if (entries_.empty()) return kLevelNone;
  const size_t top = entries_.size() - 1;
  int32_t level = kLevelNone;
  size_t last = top;  // the highest level the walk looked at
  for (size_t i = top;; --i) {
    last = i;
    if (entries_[i].up_own[look] != kLevelUnknown) {
      level = entries_[i].up_own[look];
      break;
    }
    const Step step = NearestStep(import, i, look);
    if (step == Step::kAnswers) level = int32_t(i);
    if (step != Step::kGoesOn) break;
  }
  // Every level passed over answers as the one the walk stopped at.
  for (size_t j = last; j <= top; ++j) entries_[j].up_own[look] = level;
  assert(level == FreshNearest(import, look));
  return level;
}

// The walk of Nearest made level by level without what the levels kept.
int32_t StyleChain::FreshNearest(html_import_context* import, StyleLook look) {
  for (size_t i = entries_.size(); i-- > 0;) {
    const Step step = NearestStep(import, i, look);
    if (step == Step::kAnswers) return int32_t(i);
    if (step == Step::kEnds) return kLevelNone;
  }
  return kLevelNone;
}

// An element that joins the chain: where no CSS can reach it, its own
// answers are read at once (its attributes and name), and each walk's answer
// follows from them and the answer of the level above, as the walks would
// find it (an answer not yet known above stays unknown).
void StyleChain::JoinAnswers(html_import_context* import, size_t i) {
  StyleChainEntry& entry = entries_[i];
  const StyleChainEntry* above = i ? &entries_[i - 1] : nullptr;
  const bool styled = Styled(import, entry);
  entry.css_on_path = styled || (above && above->css_on_path);
  entry.css_on_run = styled || (above && above->walk_kind == entry.walk_kind && above->css_on_run);
  if (styled) return;
  ReadWithoutCss(import, entry);
  // Most such elements are of no kind the walks stop at and answer none of
  // them, below a level that every walk goes on to: they answer as that level.
  if (!entry.kinds && !(entry.found & kEveryLook) && NextLevelInWalk(i, kStyleWalkAll) &&
      NextLevelInWalk(i, entry.walk_kind)) {
    std::memcpy(entry.up_own, above->up_own, sizeof entry.up_own);
    std::memcpy(entry.up_all, above->up_all, sizeof entry.up_all);
    std::memcpy(entry.up_run, above->up_run, sizeof entry.up_run);
    assert(JoinedAsRead(import, i));
    return;
  }
  JoinLevelByLevel(import, i, entry);
}

void StyleChain::JoinLevelByLevel(html_import_context* import, size_t i, StyleChainEntry& into) {
  const StyleChainEntry* above = i ? &entries_[i - 1] : nullptr;
  for (uint8_t look = 0; look < kLookWeight; ++look) {
    const Step step = NearestStep(import, i, StyleLook(look));
    into.up_own[look] = step == Step::kAnswers ? int32_t(i)
                        : step == Step::kEnds  ? kLevelNone
                                               : above->up_own[look];
  }
  const bool all_on = NextLevelInWalk(i, kStyleWalkAll);
  const bool run_on = NextLevelInWalk(i, entries_[i].walk_kind);
  for (size_t walk = 0; walk < kChainWalks; ++walk) {
    for (size_t pass = 0; pass < 2; ++pass) {
      const bool here = entries_[i].found & LookBit(StyleLook(kLookWeight + walk), pass == 0);
      into.up_all[walk][pass] = here ? int32_t(i) : all_on ? above->up_all[walk][pass] : kLevelNone;
      into.up_run[walk][pass] = here ? int32_t(i) : run_on ? above->up_run[walk][pass] : kLevelNone;
    }
  }
}

// The answers that entry `i`, an element without CSS, joined with are what
// the steps of the walks give level by level (checked in debug builds).
bool StyleChain::JoinedAsRead(html_import_context* import, size_t i) {
  StyleChainEntry read = entries_[i];
  JoinLevelByLevel(import, i, read);
  const StyleChainEntry& joined = entries_[i];
  return std::memcmp(read.up_own, joined.up_own, sizeof read.up_own) == 0 &&
         std::memcmp(read.up_all, joined.up_all, sizeof read.up_all) == 0 &&
         std::memcmp(read.up_run, joined.up_run, sizeof read.up_run) == 0;
}

bool StyleChain::MayHaveCss(html_import_context* import, size_t up) {
  if (up >= entries_.size()) return false;
  return Styled(import, entries_[entries_.size() - 1 - up]);
}

bool StyleChain::PathMayHaveCss([[maybe_unused]] html_import_context* import) {
  if (entries_.empty()) return false;
  assert(top().css_on_path == [&] {
    for (size_t up = 0; up < entries_.size(); ++up)
      if (MayHaveCss(import, up)) return true;
    return false;
  }());
  return top().css_on_path;
}

bool StyleChain::WalkMayHaveCss([[maybe_unused]] html_import_context* import) {
  if (entries_.empty()) return false;
  // A walk from an element among blocks or table parts reads the levels of
  // its run; any other reads every level up to the root.
  const StyleChainEntry& last = top();
  const bool may = last.walk_kind == kStyleWalkAll ? last.css_on_path : last.css_on_run;
  assert(may == [&] {
    for (size_t i = entries_.size() - 1;; --i) {
      if (Styled(import, entries_[i])) return true;
      if (!NextLevelInWalk(i, last.walk_kind)) return false;
    }
  }());
  return may;
}

StyleValue StyleChain::Walk(html_import_context* import, StyleLook look) {
  assert(look >= kLookWeight && look < kLookCount);
  if (entries_.empty()) return StyleValue(nullptr, 0, 0);
  // Style attributes first, all the way up; then the sheets, the attribute
  // and the names level by level. The level that answers answers alone.
  const size_t top = entries_.size() - 1;
  const WalkQuery& q = QueryOf(look);
  const uint8_t kind = entries_[top].walk_kind;
  for (const bool own_style : {true, false}) {
    // Most walks are answered by what the last element keeps already.
    int32_t level = KeptLevel(top, kind, look, own_style);
    if (level == kLevelUnknown) level = AnsweringLevel(import, top, look, own_style);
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

StyleValue StyleChain::WalkProperty(html_import_context* import, const char* property) {
  assert(property && *property);
  if (entries_.empty()) return StyleValue(nullptr, 0, 0);
  const uint32_t number = PropertyNumber(property);
  const size_t top = entries_.size() - 1;
  const uint8_t kind = entries_[top].walk_kind;
  // Style attributes first, all the way up; then the sheets level by level.
  for (size_t pass = 0; pass < 2; ++pass) {
    auto kept = [&](size_t i) -> int32_t& {
      PropertyLevels& levels = LevelsOf(i, number);
      return kind != kStyleWalkAll ? levels.up_run[pass] : levels.up_all[pass];
    };
    int32_t level = kept(top);
    if (level == kLevelUnknown)
      level = NearestAnswering(top, kept, [&](size_t i) { return PropertyAnswers(import, i, number, property, pass); });
    if (level == kLevelNone) continue;
    // The level's own look-up gives its style attribute before its sheets,
    // and in the sheets' pass no level has a style attribute.
    StyleValue value = StyleOf(import, entries_[size_t(level)].node, property, nullptr, 0);
    assert(PropertyAsFresh(import, entries_[top].node, property, value));
    return value;
  }
  assert(PropertyAsFresh(import, entries_[top].node, property, StyleValue(nullptr, 0, 0)));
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
    if (!KeptLooksHold(import, entry)) return false;
  }
  return true;
}

// The answers kept for an element are what fresh look-ups give.
bool StyleChain::KeptLooksHold(html_import_context* import, const StyleChainEntry& entry) {
  for (uint8_t look = 0; look < kLookCount; ++look) {
    for (const bool own_style : {true, false}) {
      if (look < kLookWeight && !own_style) continue;
      const uint32_t bit = LookBit(StyleLook(look), own_style);
      if ((entry.known & bit) &&
          ReadLook(import, entry.node, StyleLook(look), own_style) != ((entry.found & bit) != 0))
        return false;
    }
  }
  return true;
}

bool StyleChain::HoldsInTree(const html_import_context* import, const html_node* node) const {
  if (!root_ || import->root != root_ || import->sheet_generation != sheet_generation_) return false;
  const auto held = levels_.find(node);
  return held != levels_.end() && held->second < entries_.size() && entries_[held->second].node == node;
}

void StyleChain::Reach(html_import_context* import, html_node* node) {
  if (import->root != root_ || import->sheet_generation != sheet_generation_) {
    Clear();
    root_ = import->root;
    sheet_generation_ = import->sheet_generation;
  }
  // The entries kept are those that the node's path from the root begins
  // with: up to the nearest of its ancestors (or itself) that the chain
  // holds. The path's levels below it join the chain.
  path_.clear();
  size_t kept = 0;
  for (html_node* n = node; n; n = n->parent) {
    const auto held = levels_.find(n);
    if (held != levels_.end() && held->second < entries_.size() && entries_[held->second].node == n) {
      kept = held->second + 1;
      break;
    }
    path_.push_back(n);
  }
  while (entries_.size() > kept) {
    levels_.erase(entries_.back().node);
    entries_.pop_back();
  }
  DropListsBelow(kept);
  assert(KeptEntriesHold(import));
  for (auto joining = path_.rbegin(); joining != path_.rend(); ++joining) {
    const size_t i = entries_.size();
    entries_.push_back(EntryOf(*joining));
    levels_[*joining] = i;
    InheritKinds(entries_.back(), i ? &entries_[i - 1] : nullptr, i);
    JoinListPlace(i);
    JoinAnswers(import, i);
  }
  assert(entries_.empty() || entries_.back().node == node);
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
