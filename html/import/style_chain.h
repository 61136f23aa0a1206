// The ancestors of the node being converted, root first, with what the
// style look-ups learnt about each element: the walk meets the nodes in
// document order, so the chain is kept from one node to the next and each
// element's names and style values are read once while the walk is inside
// it, instead of once for every text or block below it.
//
// Only what depends on the tree and the style sheets is kept: which elements
// an element is, where it stands among the lists above it, and whether a
// look-up finds a value on it. The values
// themselves are read again where a look-up stops, and so is everything the
// import's state decides.
#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "html/import/import_context.h"

struct html_import_context;
struct html_node;
class StyleValue;

// What an element is, for the look-ups.
enum : uint16_t {
  kChainFont = 1u << 0,        // font
  kChainFontSized = 1u << 1,   // font with a size attribute
  kChainFontFaced = 1u << 2,   // font with a face attribute
  kChainUnderlines = 1u << 3,  // u or a
  kChainAnchor = 1u << 4,      // a
  kChainStrikes = 1u << 5,     // s or strike
  kChainSub = 1u << 6,         // sub
  kChainSup = 1u << 7,         // sup
  kChainFixed = 1u << 8,       // tt, samp, code or kbd
  kChainCell = 1u << 9,        // td or th
  kChainNamedA = 1u << 10,     // named a, whatever the node's type
};

// The look-ups whose answers the chain keeps. Those before kLookWeight are
// an element's own CSS value (style attribute, then the sheets); the others
// are the levels of the walks up the tree that read CSS, HTML attributes
// and element names.
enum StyleLook : uint8_t {
  kLookDecoration,  // text-decoration
  kLookShadow,      // text-shadow
  kLookSize,        // font-size
  kLookFamily,      // font-family
  kLookBackground,  // background-color
  kLookMarginLeft,  // margin-left
  kLookPaddingLeft, // padding-left
  kLookWeight,      // font-weight; b, strong
  kLookStyle,       // font-style; i, em, var, dfn
  kLookColour,      // color; the color attribute
  kLookDirection,   // direction; the dir attribute
  kLookShorthand,   // font
  kLookCount
};

// The walks of StyleAttrElem that the chain answers (kLookWeight on).
inline constexpr size_t kChainWalks = kLookCount - kLookWeight;

// The level that answers a walk that starts on an element: not yet known,
// none, or the index of the entry.
inline constexpr int32_t kLevelUnknown = -2;
inline constexpr int32_t kLevelNone = -1;

// What the walk up for one CSS property alone (no HTML attribute, no
// element names) learnt of an element, per pass (style attributes, then the
// sheets): whether the element has a value of its own (bit per pass in
// `known` once read, in `found` when it has one), and the nearest level at
// or above it that answers, as `up_all` and `up_run` of StyleChainEntry.
struct PropertyLevels {
  uint8_t known = 0;
  uint8_t found = 0;
  int32_t up_all[2] = {kLevelUnknown, kLevelUnknown};
  int32_t up_run[2] = {kLevelUnknown, kLevelUnknown};
};

// What the font elements from the root down to an element make of a text's
// font and of the import's font stack and colour, worked out once for the
// texts below the element. It holds for texts whose font started as
// `start`, while the import's sizes and face table are as they were read.
struct FontElementsDone {
  bool known = false;
  uint32_t start = 0;
  uint8_t base_point_size = 0;
  uint8_t size_points[7] = {};
  uint16_t face_count = 0;
  uint32_t id = 0;           // the font after them
  bool size_reset = false;   // one of them had a face or a size
  uint16_t depth = 0;        // the import's font stack after them
  uint32_t stack[kImportFontStack] = {};
  char colour[kImportFontColourMax + 1] = {};  // the last color attribute among them
};

// Where an element stands among the lists above it, worked out as it joins
// the chain from what the level above it holds. Lists are ul and ol
// elements; `named_above` counts the start tags named so, as the walks up
// by name count them.
struct ListPlace {
  bool is_list = false;            // the element is a list
  bool named_list = false;         // the element is a start tag named ul or ol
  uint16_t named_above = 0;        // ul and ol start tags above the element
  int32_t enclosing = kLevelNone;  // the level of the nearest list above it
  uint32_t ordinal = 0;            // for a list: how many lists stand above it
  // The first level up from the element (itself first) that is neither a
  // list nor a list item, or is followed by a sibling; kLevelNone when every
  // level up to the root is a last list or item. `run_lists` counts the
  // lists below that level, the element's own included.
  int32_t run_top = kLevelNone;
  uint32_t run_lists = 0;
};

struct StyleChainEntry {
  html_node* node;
  uint16_t kinds;      // kChain...
  uint8_t heading;     // 1 to 6 for h1 to h6, else 0
  uint8_t walk_kind;   // StyleWalkKind of the node
  uint32_t known;      // the look-ups asked of the node (bit per look-up and level)
  uint32_t found;      // those that found a value
  // Per walk and pass (style attributes, then the rest): the nearest level
  // at or above this element that answers, over all the levels up to the
  // root (`up_all`) and over the levels of the element's own walk (`up_run`,
  // which stops where the blocks or table parts it started among end).
  int32_t up_all[kChainWalks][2];
  int32_t up_run[kChainWalks][2];
  // Per CSS property (before kLookWeight): the nearest level at or above
  // this element whose own value the fonts' walks up the chain take.
  int32_t up_own[kLookWeight];
  // What the elements from the root down to this one are, read when the
  // element joins the chain: the nearest heading level, the nearest sub or
  // sup (kChainSub or kChainSup), every kind met (kChain... ored), and the
  // nearest level that ends a walk for the font family (a tt, samp, code or
  // kbd, or a font with a face).
  uint8_t heading_near;
  uint16_t position_near;
  uint16_t kinds_above;
  int32_t family_end;
  // Whether this element or one above it may have a CSS value (worked out
  // when the element joins the chain).
  bool css_on_path;
  // The same over the levels of the element's own walk alone, for an
  // element among blocks or table parts (whose walk stays among them).
  bool css_on_run;
  // The left margin (0) and padding (1) lengths summed from this element up
  // to the root, once read (bit per property in `lengths_known`): the
  // nearest length (0 past a cell without one) and the sum of them all. An
  // element's sums are read from those of the element above it.
  uint8_t lengths_known;
  float length_nearest[2];
  float length_total[2];
  // Per property the walks up for a CSS property alone asked (numbered by
  // the chain), what they learnt of this element; grown as they ask.
  std::vector<PropertyLevels> properties;
  FontElementsDone fonts_done;
  ListPlace lists;
};

class StyleChain {
 public:
  // The chain from the root to `node` (empty for a null one). Elements met
  // before are kept; those of another branch, and all of them after a
  // change of the style sheets, are read again.
  void Reach(html_import_context* import, html_node* node);
  void Clear() {
    entries_.clear();
    levels_.clear();
    list_levels_.clear();
  }

  size_t size() const { return entries_.size(); }
  // Whether the node is one of the chain's, for the import's current tree:
  // the chain is forgotten when a node leaves the tree, so the node is in it.
  bool HoldsInTree(const html_import_context* import, const html_node* node) const;
  StyleChainEntry& at(size_t i) { return entries_[i]; }

  // The element has a value for the CSS property of the look-up (one before
  // kLookWeight).
  bool Has(html_import_context* import, StyleChainEntry& entry, StyleLook look) {
    return Answers(import, entry, look, true);
  }
  // The nearest level, from the chain's last node up, that has a value for
  // the CSS property of the look-up (one before kLookWeight) as the fonts'
  // walks read it: decoration passes over u, a, s and strike; size ends at
  // a font with a size, family at a font with a face and after a tt, samp,
  // code or kbd, background before a cell. kLevelNone for none.
  int32_t Nearest(html_import_context* import, StyleLook look) {
    // Most texts follow another under the same element, which keeps the answer.
    if (entries_.empty() || entries_.back().up_own[look] == kLevelUnknown) return ReadNearest(import, look);
    const int32_t level = entries_.back().up_own[look];
    assert(level == FreshNearest(import, look));
    return level;
  }
  const StyleChainEntry& top() const { return entries_.back(); }
  const StyleChainEntry& at(size_t i) const { return entries_[i]; }
  // The level of the list `up` lists above the list at `level`; the
  // outermost list when fewer stand above it.
  size_t ListAbove(size_t level, uint32_t up) const;

  // The walk up from the chain's last node that StyleAttrElem makes with
  // `ancestors` set, for a look-up from kLookWeight on: its value, source
  // and ownership as StyleAttrElem answers them.
  StyleValue Walk(html_import_context* import, StyleLook look);
  // The walk up from the chain's last node that StyleAttrElem makes with
  // `ancestors` set for a CSS property alone (no HTML attribute, no element
  // names): its value and source as StyleOf answers them. Each element's
  // own values are read once, and each level keeps the answer of the walk
  // from it, so a walk from an element below reads no level twice.
  StyleValue WalkProperty(html_import_context* import, const char* property);
  // Whether the element `up` levels above the chain's last node (0: that
  // node) may have a CSS value at all (MayHaveStyleValues, asked once per
  // element); false for a level above the root.
  bool MayHaveCss(html_import_context* import, size_t up);
  // Whether some level of the walk up from the chain's last node that
  // StyleAttrElem makes with `ancestors` set may have a CSS value.
  bool WalkMayHaveCss(html_import_context* import);
  // Whether any element from the chain's last node up to the root may have
  // a CSS value.
  bool PathMayHaveCss(html_import_context* import);

 private:
  // The bit of a look-up: one for an element's own value; two for a walk's
  // level, its style attribute and then the rest.
  static uint32_t LookBit(StyleLook look, bool own_style) {
    if (look < kLookWeight) return 1u << look;
    return 1u << (kLookWeight + 2 * (look - kLookWeight) + (own_style ? 0 : 1));
  }
  // The bits of every look-up.
  static constexpr uint32_t kEveryLook = (1u << (kLookWeight + 2 * kChainWalks)) - 1;
  bool Answers(html_import_context* import, StyleChainEntry& entry, StyleLook look, bool own_style) {
    const uint32_t bit = LookBit(look, own_style);
    if (!(entry.known & bit)) Read(import, entry, look, own_style, bit);
    return (entry.found & bit) != 0;
  }
  static void Read(html_import_context* import, StyleChainEntry& entry, StyleLook look, bool own_style, uint32_t bit);
  static void ReadWithoutCss(html_import_context* import, StyleChainEntry& entry);
  static bool KeptLooksHold(html_import_context* import, const StyleChainEntry& entry);
  // The nearest level at or above entry `top` that answers the pass of the
  // walk, within the levels the walk from `top` reads; kLevelNone for none.
  // What the levels in between answered is kept on them.
  int32_t AnsweringLevel(html_import_context* import, size_t top, StyleLook look, bool own_style);
  // The walk of AnsweringLevel with what a level keeps (`kept(i)`, an
  // int32_t&) and whether it answers (`answers(i)`) given.
  template <class KeptOf, class AnswersAt>
  int32_t NearestAnswering(size_t top, KeptOf&& kept, AnswersAt&& answers);
  // The number of a property WalkProperty asked, given at its first look-up.
  uint32_t PropertyNumber(const char* property);
  PropertyLevels& LevelsOf(size_t i, uint32_t number);
  // Whether entry `i` has a value of its own for the property in the pass
  // (0: style attribute, 1: the sheets), read once.
  bool PropertyAnswers(html_import_context* import, size_t i, uint32_t number, const char* property, size_t pass);
  bool KeptEntriesHold(html_import_context* import);
  // What a level does to Nearest's walk: answers, ends it without an
  // answer, or passes it on to the level above.
  enum class Step : uint8_t { kAnswers, kEnds, kGoesOn };
  Step NearestStep(html_import_context* import, size_t i, StyleLook look);
  // Nearest, up from the last node to the first level that keeps its answer.
  int32_t ReadNearest(html_import_context* import, StyleLook look);
  void JoinAnswers(html_import_context* import, size_t i);
  // The answers of entry `i`, an element without CSS, read level by level
  // from its own and those of the level above, into `into`.
  void JoinLevelByLevel(html_import_context* import, size_t i, StyleChainEntry& into);
  bool JoinedAsRead(html_import_context* import, size_t i);
  int32_t FreshNearest(html_import_context* import, StyleLook look);
  // The answer kept on entry `i` for the pass of a walk that started on an
  // element of walk kind `kind`; kLevelUnknown when not yet known.
  int32_t& KeptLevel(size_t i, uint8_t kind, StyleLook look, bool own_style);
  // Whether a walk up that started on an element of walk kind `kind` goes
  // on from level `i` to the level above it: not past the root, and, for a
  // walk that started among blocks or table parts, only onto another of them.
  bool NextLevelInWalk(size_t i, uint8_t kind) const;
  // Places entry `i`, which has just joined, among the lists above it.
  void JoinListPlace(size_t i);
  // Drops the lists of the levels that have left the chain.
  void DropListsBelow(size_t size) {
    while (!list_levels_.empty() && list_levels_.back() >= size) list_levels_.pop_back();
  }

  std::vector<StyleChainEntry> entries_;
  // The level of each node of the chain, so that reaching the next node of
  // the walk finds where its path leaves the chain without counting the
  // levels above.
  std::unordered_map<const html_node*, size_t> levels_;
  std::vector<std::string> properties_;  // those WalkProperty asked, by number
  std::vector<html_node*> path_;  // scratch: the nodes that join the chain, the last first
  std::vector<size_t> list_levels_;  // the levels of the chain's lists, the outermost first
  const html_node* root_ = nullptr;
  uint32_t sheet_generation_ = 0;
};

// The chain of the running walk: made when the walk starts, released when
// it ends (and with the import); null outside a walk, where each look-up
// reads the tree afresh.
void StartStyleChain(html_import_context* import);
StyleChain* WalkStyleChain(html_import_context* import);
// Forgets the nodes the chain holds (a node leaves the tree).
void ForgetStyleChain(html_import_context* import);
void ReleaseStyleChain(html_import_context* import);
