// A node of the HTML parser's tree.
#pragma once
#include <cstdint>

struct style_property;
struct html_attribute;
struct html_tag;
struct cdrecord_info;

struct html_node {
  // Tree walks climb back through this instead of recursing, so it must match the child chain that
  // holds the node.
  html_node* parent;
  html_node* previous;
  html_node* next;
  html_node* first_child;
  html_node* last_child;
  style_property* style;
  html_attribute* attributes;
  // May be null, so test before comparing; names match without regard to ASCII case.
  char* element;
  uint32_t start;
  uint32_t end;
  int32_t type;
  int32_t closed;
  int32_t implied;
  int32_t line_break;
  const html_tag* earlier_tag;
  // May be null; test before reading its model bits.
  const html_tag* tag;
  cdrecord_info* import_record;
};
