// Making and freeing nodes and attribute records.
#include <cstring>

#include "html/parser/attributes.h"
#include "html/parser/memory.h"
#include "html/parser/node.h"
#include "html/parser/strings.h"

namespace {
thread_local uint64_t g_nodes_made = 0;
}  // namespace

uint64_t HtmlNodesMade() { return g_nodes_made; }

html_node* AllocateNode() {
  ++g_nodes_made;
  auto* node = static_cast<html_node*>(HtmlAlloc(sizeof(html_node)));
  if (!node) return nullptr;
  std::memset(node, 0, sizeof *node);
  node->type = TextNode;
  return node;
}

void FreeStyleProperties(style_property* list) {
  while (list) {
    style_property* next = list->next;
    HtmlFree(list->name);
    HtmlFree(list->value);
    HtmlFree(list);
    list = next;
  }
}

namespace {

void FreeNodeAlone(html_node* node) {
  FreeNodeAttributes(node);
  HtmlFree(node->element);
  FreeStyleProperties(node->style);
  HtmlFree(node);
}

// The last node of the sibling chain that starts at `node`.
html_node* LastOfChain(html_node* node) {
  while (node->next) node = node->next;
  return node;
}

}  // namespace

// Iterative, so that neither deep nesting nor long sibling chains use the
// stack: a node's children are moved into the chain right after it before
// the node is freed.
void DestroyNodeList(html_node* node) {
  while (node) {
    if (html_node* child = node->first_child) {
      LastOfChain(child)->next = node->next;
      node->next = child;
      node->first_child = node->last_child = nullptr;
    }
    html_node* next = node->next;
    FreeNodeAlone(node);
    node = next;
  }
}

html_attribute* NewAttributeRecord() {
  auto* record = static_cast<html_attribute*>(HtmlAlloc(sizeof(html_attribute)));
  if (record) std::memset(record, 0, sizeof *record);
  return record;
}

// The server-code nodes that a record may point to belong to the lexer that
// read them, which frees them; copies of a list share them.
void FreeAttributeRecord(html_attribute* record) {
  if (!record) return;
  HtmlFree(record->name);
  HtmlFree(record->value);
  HtmlFree(record);
}

void FreeNodeAttributes(html_node* node) {
  if (!node) return;
  html_attribute* record = node->attributes;
  node->attributes = nullptr;
  while (record) {
    html_attribute* next = record->next;
    FreeAttributeRecord(record);
    record = next;
  }
}

void DeleteNodeAttribute(html_node* node, html_attribute* record) {
  if (!node || !record) return;
  for (html_attribute** link = &node->attributes; *link; link = &(*link)->next) {
    if (*link == record) {
      *link = record->next;
      FreeAttributeRecord(record);
      return;
    }
  }
}

html_attribute* CopyAttributeList(const html_attribute* list) {
  html_attribute* head = nullptr;
  html_attribute** tail = &head;
  for (const html_attribute* record = list; record; record = record->next) {
    html_attribute* copy = NewAttributeRecord();
    *tail = copy;
    tail = &copy->next;
    copy->asp = record->asp;
    copy->php = record->php;
    copy->quote = record->quote;
    copy->name = HtmlStrDup(record->name);
    copy->value = HtmlStrDup(record->value);
    copy->definition = copy->name ? LookupAttribute(copy->name) : nullptr;
  }
  return head;
}
