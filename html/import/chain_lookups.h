// Look-ups of one element's CSS values for its paragraph and border words.
// The walk's style chain knows which elements can have a CSS value at all;
// the searches on the others are skipped, and only their HTML attributes
// are read. Debug builds check every skipped search against the full one.
#pragma once
#include <cstddef>

#include "html/import/style_value.h"

struct html_import_context;
struct html_node;
class StyleChain;

// ElementStyleOf of a node that CSS may reach (`reached`); for one that no
// CSS can reach, no value without a search (debug builds check that the
// search finds none).
StyleValue ElementStyleIfReached(const html_import_context* import, html_node* node, const char* property,
                                 bool reached);

class ChainLookups {
 public:
  // Outside a walk (no chain) every look-up searches in full.
  ChainLookups(html_import_context* import, html_node* node);

  // StyleOf of the node alone (the HTML attribute may be null).
  StyleValue Own(const char* property, const char* attribute = nullptr) const;
  // StyleOf of the node with the walk up from it.
  StyleValue Upward(const char* property) const;
  // Own or Upward, as `ancestors` asks.
  StyleValue Look(const char* property, int ancestors) const {
    return ancestors ? Upward(property) : Own(property);
  }
  // ElementStyleOf of the node.
  StyleValue Element(const char* property) const;
  // StyleOf of the element `up` levels above the node, alone.
  StyleValue Above(size_t up, html_node* element, const char* property) const;

  // Whether the node, or a level of its walk up, may have a CSS value.
  bool OwnMayHaveCss() const { return own_css_; }
  bool WalkMayHaveCss() const { return walk_css_; }
  // Whether the element `up` levels above the node may have a CSS value
  // (true outside a walk).
  bool AboveMayHaveCss(size_t up, html_node* element) const;

 private:
  html_import_context* import_;
  html_node* node_;
  StyleChain* chain_;
  bool own_css_ = true;
  bool walk_css_ = true;
};
