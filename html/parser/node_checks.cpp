// Checks of a tree's links and questions about a node's place.
#include "html/parser/node.h"
#include "html/parser/tags.h"

namespace {

// Invariants 1 and 2 for a node reached otherwise than from its parent's
// first child: its neighbours point back, and its parent holds it.
bool FitsAmongItsSiblings(const html_node* node) {
  if (node->previous && node->previous->next != node) return false;
  if (node->next && node->next->previous != node) return false;
  const html_node* parent = node->parent;
  if (!parent) return true;
  if (!node->previous && parent->first_child != node) return false;
  if (!node->next && parent->last_child != node) return false;
  for (const html_node* child = parent->first_child; child; child = child->next) {
    if (child == node) return true;
  }
  return false;
}

// Invariant 3, and that both child links agree.
bool ChildEndsAgree(const html_node* node) {
  return (node->first_child == nullptr) == (node->last_child == nullptr);
}

// Walks the children of `parent` from its first child: each must point back
// to the parent and to the child before it, and the last one reached must
// be the parent's last child.
bool ChildChainHolds(const html_node* parent, const html_node* root) {
  const html_node* before = nullptr;
  for (const html_node* child = parent->first_child; child; child = child->next) {
    if (child == root || child->parent != parent || child->previous != before) return false;
    if (!ChildEndsAgree(child)) return false;
    before = child;
  }
  return parent->last_child == before;
}

}  // namespace

// Iterative over the content (deep trees and long chains use no stack).
// Every node below the root is reached from its parent's first child, so
// the chain walk of each parent covers invariants 1 to 3 for its children.
int VerifyTreeLinks(const html_node* node) {
  if (!node) return 1;
  if (!FitsAmongItsSiblings(node) || !ChildEndsAgree(node)) return 0;
  const html_node* current = node;
  while (current) {
    if (!ChildChainHolds(current, node)) return 0;
    if (current->first_child) {
      current = current->first_child;
      continue;
    }
    while (current != node && !current->next) current = current->parent;
    current = current == node ? nullptr : current->next;
  }
  return 1;
}

int HasAncestorWithTag(const html_node* node, const html_tag* tag) {
  for (const html_node* ancestor = node ? node->parent : nullptr; ancestor; ancestor = ancestor->parent) {
    if (ancestor->tag == tag) return 1;
  }
  return 0;
}

int IsUserDeclaredTag(const html_node* node) {
  if (!node->tag) return 1;
  return (node->tag->model & kModelUserDeclared) ? 1 : 0;
}
