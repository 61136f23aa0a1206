// Linking nodes into a tree and taking them out again.
#include <cassert>

#include "html/parser/node.h"
#include "html/parser/tags.h"

// Keeps the parent, sibling and first and last child pointers in step while nodes enter and leave
// a tree. Linking overwrites a node's parent and sibling pointers without looking at them, so a
// node that is already in a tree must go through UnlinkNode first. Removal has two steps: the node
// is taken out with its outward links cleared, then DestroyNodeList frees it along with whatever
// it still links to.
html_node* AppendChildNode(html_node* parent, html_node* node) {
  node->parent = parent;
  node->previous = parent->last_child;
  node->next = nullptr;
  if (parent->last_child)
    parent->last_child->next = node;
  else
    parent->first_child = node;
  parent->last_child = node;
  return parent;
}

html_node* PrependChildNode(html_node* parent, html_node* node) {
  node->parent = parent;
  node->previous = nullptr;
  node->next = parent->first_child;
  if (parent->first_child)
    parent->first_child->previous = node;
  else
    parent->last_child = node;
  parent->first_child = node;
  return parent;
}

// The parent must exist, because its last child is updated without a test when node was the last
// one.
html_node* LinkNodeAfter(html_node* node, html_node* new_node) {
  assert(node->parent);
  html_node* parent = node->parent;
  new_node->parent = parent;
  new_node->previous = node;
  new_node->next = node->next;
  if (node->next)
    node->next->previous = new_node;
  else
    parent->last_child = new_node;
  node->next = new_node;
  return new_node;
}

// Unlike LinkNodeAfter this accepts a node without a parent, and it returns the parent, not the
// new node.
html_node* LinkNodeBefore(html_node* node, html_node* new_node) {
  html_node* parent = node->parent;
  new_node->parent = parent;
  new_node->next = node;
  new_node->previous = node->previous;
  if (node->previous)
    node->previous->next = new_node;
  else if (parent)
    parent->first_child = new_node;
  node->previous = new_node;
  return parent;
}

void WrapNodeInElement(html_node* node, html_node* element) {
  html_node* parent = node->parent;
  element->parent = parent;
  element->previous = node->previous;
  element->next = node->next;
  if (node->previous)
    node->previous->next = element;
  else if (parent)
    parent->first_child = element;
  if (node->next)
    node->next->previous = element;
  else if (parent)
    parent->last_child = element;
  // The element's outer links were copied from node above, so node's own may be overwritten only
  // now. Any children the element had before are dropped from its links.
  node->parent = element;
  node->previous = node->next = nullptr;
  element->first_child = element->last_child = node;
}

html_node* LinkBeforeEnclosingTable(html_node* node, html_node* new_node) {
  for (html_node* ancestor = node->parent; ancestor; ancestor = ancestor->parent) {
    // The test for a null tag keeps nodes without a tag from matching while g_tags.table is null.
    // Without an enclosing table new_node stays unlinked.
    if (ancestor->tag && ancestor->tag == g_tags.table) return LinkNodeBefore(ancestor, new_node);
  }
  return nullptr;
}

void UnlinkNode(html_node* node) {
  if (node->previous)
    node->previous->next = node->next;
  else if (node->parent)
    node->parent->first_child = node->next;
  if (node->next)
    node->next->previous = node->previous;
  else if (node->parent)
    node->parent->last_child = node->previous;
  // The cleared next matters to RemoveAndFreeNode: DestroyNodeList follows next and would free the
  // later siblings too. Children stay attached.
  node->parent = node->previous = node->next = nullptr;
}

html_node* RemoveAndFreeNode(html_node* node) {
  if (!node) return nullptr;
  html_node* next = node->next;
  UnlinkNode(node);
  DestroyNodeList(node);
  return next;
}

// Puts the children in the node's place: A, N(x, y), B becomes A, x, y, B.
void SpliceOutNode(html_node* node) {
  html_node* parent = node->parent;
  html_node* before = node->previous;
  html_node* after = node->next;
  html_node* first = node->first_child;
  html_node* last = node->last_child;
  node->parent = node->previous = node->next = nullptr;
  // The children now belong to the parent, so a later DestroyNodeList of the node must not reach
  // them.
  node->first_child = node->last_child = nullptr;
  if (!first) {
    if (before) before->next = after;
    else if (parent) parent->first_child = after;
    if (after) after->previous = before;
    else if (parent) parent->last_child = before;
    return;
  }
  for (html_node* child = first; child; child = child->next) child->parent = parent;
  first->previous = before;
  if (before) before->next = first;
  else if (parent) parent->first_child = first;
  last->next = after;
  if (after) after->previous = last;
  else if (parent) parent->last_child = last;
}

html_node* RemoveElementKeepContent(html_node* node) {
  if (!node) return nullptr;
  // Chosen before the splice clears both links; a caller can continue its walk at the first child
  // moved up, or at the next sibling when there was none.
  html_node* resume = node->first_child ? node->first_child : node->next;
  SpliceOutNode(node);
  DestroyNodeList(node);
  return resume;
}
