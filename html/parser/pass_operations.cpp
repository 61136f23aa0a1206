// The small tree operations that the clean-up passes share.
#include "html/parser/doctype.h"
#include "html/parser/node.h"
#include "html/parser/passes.h"
#include "html/parser/tags.h"

void ReplaceElementByContent(html_node* node, html_node** continue_with) {
  // The node is freed here, so a walk has to go on from the returned node.
  html_node* resume = RemoveElementKeepContent(node);
  if (continue_with) *continue_with = resume;
}

// Callers test HasSingleChild first: both child links are overwritten, so a second child would
// drop out of the tree.
void AbsorbOnlyChild(html_node* node) {
  html_node* child = node->first_child;
  if (!child) return;
  node->first_child = child->first_child;
  node->last_child = child->last_child;
  for (html_node* grandchild = child->first_child; grandchild; grandchild = grandchild->next)
    grandchild->parent = node;
  // The child is cut off from its former content and neighbours before it is destroyed, so that
  // nothing now under the node can be reached from it.
  child->first_child = child->last_child = nullptr;
  child->parent = child->previous = child->next = nullptr;
  DestroyNodeList(child);
}

// The node's own links are taken as right; one without a previous or next sibling becomes its
// parent's first or last child.
void RelinkNode(html_node* node) {
  if (node->previous) node->previous->next = node;
  else if (node->parent) node->parent->first_child = node;
  if (node->next) node->next->previous = node;
  else if (node->parent) node->parent->last_child = node;
  for (html_node* child = node->first_child; child; child = child->next) child->parent = node;
}

int HasSingleChild(const html_node* node) { return node->first_child && !node->first_child->next; }

int IsElementNode(const html_node* node) {
  return node && (node->type == StartTag || node->type == SelfClosingTag);
}

html_node* GetBodyElement(const html_node* document) {
  const html_node* html = GetHtmlElement(document);
  if (!html) return nullptr;
  // Only direct children count. The second test keeps a child without a tag from matching while
  // g_tags.body is null.
  for (html_node* child = html->first_child; child; child = child->next)
    if (child->tag == g_tags.body && g_tags.body) return child;
  return nullptr;
}

html_node* LocateHeadElement(const html_node* document) {
  const html_node* html = GetHtmlElement(document);
  if (!html) return nullptr;
  for (html_node* child = html->first_child; child; child = child->next)
    if (child->tag == g_tags.head && g_tags.head) return child;
  return nullptr;
}

void DiscardNodeChildren(html_node* node) {
  if (!node) return;
  while (node->first_child) RemoveAndFreeNode(node->first_child);
}

bool IsBreakLike(const html_node* node) {
  if (!node) return false;
  // A text from 7 to 7 counts, a single blank from 7 to 8 does not.
  if (node->type == TextNode) return node->end <= node->start;
  return IsElementNode(node) && node->tag && node->tag == g_tags.br;
}
