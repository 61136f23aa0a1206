// Look-ups that answer from the style chain when no CSS can apply.
#include "html/import/chain_lookups.h"

#include <cassert>

#include "html/import/import_context.h"
#include "html/import/paragraph_spacing.h"
#include "html/import/style_chain.h"

namespace {

// The answer a look-up gives with the CSS search skipped: the attribute
// alone, or nothing.
StyleValue AttributeOnly(const html_import_context* import, html_node* node, const char* attribute) {
  if (!attribute) return StyleValue(nullptr, 0);
  return StyleOf(import, node, nullptr, attribute, 0);
}

[[maybe_unused]] bool SameAnswer(const StyleValue& kept, const StyleValue& fresh) {
  return kept.get() == fresh.get() && kept.source() == fresh.source();
}

}  // namespace

StyleValue ElementStyleIfReached(const html_import_context* import, html_node* node, const char* property,
                                 bool reached) {
  if (reached) return ElementStyleOf(import, node, property);
  assert(!ElementStyleOf(import, node, property));
  return StyleValue(nullptr, 0);
}

ChainLookups::ChainLookups(html_import_context* import, html_node* node)
    : import_(import), node_(node), chain_(node ? WalkStyleChain(import) : nullptr) {
  if (!chain_) return;
  chain_->Reach(import, node);
  own_css_ = chain_->MayHaveCss(import, 0);
  walk_css_ = chain_->WalkMayHaveCss(import);
}

StyleValue ChainLookups::Own(const char* property, const char* attribute) const {
  if (own_css_) return StyleOf(import_, node_, property, attribute, 0);
  StyleValue value = AttributeOnly(import_, node_, attribute);
  assert(SameAnswer(value, StyleOf(import_, node_, property, attribute, 0)));
  return value;
}

StyleValue ChainLookups::Upward(const char* property) const {
  if (!walk_css_) {
    assert(!StyleOf(import_, node_, property, nullptr, 1));
    return StyleValue(nullptr, 0);
  }
  if (!chain_ || !property || !*property) return StyleOf(import_, node_, property, nullptr, 1);
  // The chain keeps what the walks from the levels above found, so a deep
  // tree is not walked again for every block.
  chain_->Reach(import_, node_);
  return chain_->WalkProperty(import_, property);
}

StyleValue ChainLookups::Element(const char* property) const {
  if (own_css_) return ElementStyleOf(import_, node_, property);
  assert(!ElementStyleOf(import_, node_, property));
  return StyleValue(nullptr, 0);
}

bool ChainLookups::AboveMayHaveCss(size_t up, [[maybe_unused]] html_node* element) const {
  if (!chain_) return true;
  // The chain may have gone elsewhere since: it is brought back to the node.
  chain_->Reach(import_, node_);
  assert(up < chain_->size() && chain_->at(chain_->size() - 1 - up).node == element);
  return chain_->MayHaveCss(import_, up);
}

StyleValue ChainLookups::Above(size_t up, html_node* element, const char* property) const {
  if (AboveMayHaveCss(up, element)) return StyleOf(import_, element, property, nullptr, 0);
  assert(!StyleOf(import_, element, property, nullptr, 0));
  return StyleValue(nullptr, 0);
}
