// Where the chain's elements stand among the lists above them, carried
// down from level to level as elements join, so that a list learns its
// enclosing lists without climbing the tree.
#include <cassert>
#include <cstdint>

#include "html/import/node_helpers.h"
#include "html/import/style_chain.h"
#include "html/parser/parser.h"
#include "session/session.h"

namespace {

bool PlacedNamedList(const html_node* node) {
  // Most elements begin with another letter.
  if (node->type != StartTag || !node->element) return false;
  const char lead = AsciiLower(node->element[0]);
  return (lead == 'u' || lead == 'o') && (NodeNamed(node, "ul") || NodeNamed(node, "ol"));
}

}  // namespace

void StyleChain::JoinListPlace(size_t i) {
  const html_node* node = entries_[i].node;
  const ListPlace* above = i ? &entries_[i - 1].lists : nullptr;
  ListPlace& place = entries_[i].lists;
  place.is_list = IsListTag(node);
  place.named_list = PlacedNamedList(node);
  if (above) {
    place.named_above =
        uint16_t(above->named_above + (above->named_list && above->named_above < UINT16_MAX ? 1 : 0));
    place.enclosing = above->is_list ? int32_t(i - 1) : above->enclosing;
  }
  const bool list = place.is_list;
  if (list) {
    place.ordinal = uint32_t(list_levels_.size());
    list_levels_.push_back(i);
  }
  // A last list or item goes on the run of the level above it.
  const bool on_run = (list || IsTag(node, g_tags.li)) && !node->next;
  place.run_top = on_run ? (above ? above->run_top : kLevelNone) : int32_t(i);
  place.run_lists = on_run ? (list ? 1u : 0u) + (above ? above->run_lists : 0u) : 0u;
}

size_t StyleChain::ListAbove(size_t level, uint32_t up) const {
  const uint32_t ordinal = entries_[level].lists.ordinal;
  assert(ordinal < list_levels_.size() && list_levels_[ordinal] == level);
  return list_levels_[up <= ordinal ? ordinal - up : 0];
}
