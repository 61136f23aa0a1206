// Moving through a tree in document order while a pass changes it: the
// passes walk a sibling list and everything below it without recursion,
// climbing back through the parent links. `top` is the parent of the list
// the pass was given (null for the document node's list).
#pragma once
#include "html/parser/node.h"

// The node after `node` and its subtree, or null at the end of the walk.
inline html_node* NextAfterSubtree(html_node* node, const html_node* top) {
  for (;;) {
    if (node->next) return node->next;
    node = node->parent;
    if (!node || node == top) return nullptr;
  }
}

// Where the walk goes on after a node was taken out: its former next
// sibling, else the node after its parent's subtree.
inline html_node* NextAfterRemoved(html_node* next, html_node* parent, const html_node* top) {
  if (next) return next;
  if (!parent || parent == top) return nullptr;
  return NextAfterSubtree(parent, top);
}

// Calls `visit` for each node in document order; `visit` may change the
// node's content but not the node's place.
template <typename Visit>
void WalkPreOrder(html_node* first, Visit&& visit) {
  const html_node* top = first ? first->parent : nullptr;
  for (html_node* node = first; node;) {
    visit(node);
    node = node->first_child ? node->first_child : NextAfterSubtree(node, top);
  }
}

// Calls `leave` for each node after its subtree; `leave` may change the
// node's content, or put the node's content (walked already) in its place.
template <typename Leave>
void WalkPostOrder(html_node* first, Leave&& leave) {
  if (!first) return;
  const html_node* top = first->parent;
  html_node* node = first;
  while (node->first_child) node = node->first_child;
  for (;;) {
    html_node* parent = node->parent;
    html_node* next = node->next;
    leave(node);
    if (next) {
      node = next;
      while (node->first_child) node = node->first_child;
      continue;
    }
    if (!parent || parent == top) return;
    node = parent;
  }
}
