// With the clean option the restyling moves every style attribute into a
// generated class ("c1", "c2", ...) and writes the class rules, with the
// body's colours, into a style element in the head.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "html/parser/attributes.h"
#include "html/parser/lexer.h"
#include "html/parser/memory.h"
#include "html/parser/node.h"
#include "html/parser/pass_walk.h"
#include "html/parser/passes.h"
#include "html/parser/strings.h"
#include "html/parser/style_text.h"
#include "html/parser/tags.h"

namespace {

// Counts up over every parse of the process; never reset.
thread_local uint32_t g_class_counter = 1;

html_attribute* FirstNamed(const html_node* node, const char* name) {
  for (html_attribute* record = node->attributes; record; record = record->next)
    if (record->name && HtmlStrCmp(record->name, name) == 0) return record;
  return nullptr;
}

// Deletes the attribute and hands back its value (the caller frees it).
char* TakeAttribute(html_node* node, const char* name) {
  html_attribute* record = FirstNamed(node, name);
  if (!record) return nullptr;
  char* value = record->value;
  record->value = nullptr;
  DeleteNodeAttribute(node, record);
  return value;
}

// A colour as CSS writes one ("white", "#fff", "rgb(0, 0, 0)"): a value that
// holds anything else would end its declaration or open a rule of its own.
bool IsColourValue(const char* value) {
  if (!value || !*value) return false;
  for (const char* p = value; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    const bool letter_or_digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter_or_digit && !std::strchr("#(),.% +-", c)) return false;
  }
  return true;
}

// An address as the text of an unquoted url(): the characters that would end
// it, its declaration or its rule are percent-escaped, as an address may
// write any character.
std::string UrlTokenText(const char* address) {
  std::string out;
  for (const char* p = address; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c <= ' ' || std::strchr("()'\"\\;{}<>", c)) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  return out;
}

void PutBufferText(html_lexer* lexer, std::initializer_list<const char*> parts) {
  for (const char* part : parts) PutBufferString(lexer, part);
}

// Whether a style attribute's text, set between the braces of a class
// rule in the style element, stays one element's declarations: no brace,
// comment, escape or "<" in it, and no quote left open, which would end
// its rule, open another, or reach into the rules and markup after it.
bool StaysWithinItsRule(const char* declarations) {
  char quote = 0;
  for (const char* p = declarations ? declarations : ""; *p; ++p) {
    if (*p == '{' || *p == '}' || *p == '<' || *p == '\\' || (p[0] == '/' && p[1] == '*')) return false;
    if (quote) {
      if (*p == quote) quote = 0;
    } else if (*p == '"' || *p == '\'') {
      quote = *p;
    }
  }
  return !quote;
}

}  // namespace

uint32_t NextStyleClassNumber() { return g_class_counter; }

char* NewStyleClassName() {
  char name[16];
  std::snprintf(name, sizeof name, "c%u", g_class_counter++);
  return HtmlStrDup(name);
}

const char* FindOrAddStyleClass(html_lexer* lexer, const char* tag_name, const char* declarations) {
  const char* tag = tag_name ? tag_name : "";
  for (generated_style_class* entry = lexer->generated_styles; entry; entry = entry->next)
    if (std::strcmp(entry->tag_name, tag) == 0 && std::strcmp(entry->declarations, declarations) == 0)
      return entry->class_name;
  auto* entry = static_cast<generated_style_class*>(HtmlAlloc(sizeof(generated_style_class)));
  entry->tag_name = HtmlStrDup(tag);
  entry->declarations = HtmlStrDup(declarations);
  entry->class_name = NewStyleClassName();
  entry->next = lexer->generated_styles;
  lexer->generated_styles = entry;
  return entry->class_name;
}

void StyleToClass(html_lexer* lexer, html_node* node) {
  html_attribute* style = FirstNamed(node, "style");
  if (!style || !StaysWithinItsRule(style->value)) return;
  const char* name = FindOrAddStyleClass(lexer, node->element, style->value ? style->value : "");
  if (FirstNamed(node, "class")) {
    AddClassName(node, name);
    DeleteNodeAttribute(node, style);
    return;
  }
  HtmlFree(style->name);
  HtmlFree(style->value);
  style->name = HtmlStrDup("class");
  style->value = HtmlStrDup(name);
  style->definition = LookupAttribute("class");
}

void ConvertStylesToClasses(html_lexer* lexer, html_node* node) {
  if (!node) return;
  WalkPostOrder(node->first_child, [lexer](html_node* each) { StyleToClass(lexer, each); });
  StyleToClass(lexer, node);
}

int BodyHasNoLayoutAttributes(html_lexer* lexer, html_node* document) {
  const html_node* body = GetBodyElement(document);
  if (!body) return 1;
  for (const char* name : {"background", "bgcolor", "text", "link", "vlink", "alink"}) {
    if (FirstNamed(body, name)) {
      lexer->advice_bits |= kAdviceColours;
      return 0;
    }
  }
  return 1;
}

void WriteColorRule(html_lexer* lexer, const char* selector, const char* value) {
  if (!IsColourValue(value)) return;
  PutBufferText(lexer, {selector, " { color: ", value, " }\n"});
}

void WriteBodyStyleRules(html_lexer* lexer, html_node* body) {
  char* background = TakeAttribute(body, "background");
  char* bgcolor = TakeAttribute(body, "bgcolor");
  char* text = TakeAttribute(body, "text");
  if (!IsColourValue(bgcolor)) HtmlFree(bgcolor), bgcolor = nullptr;
  if (!IsColourValue(text)) HtmlFree(text), text = nullptr;
  if (background || bgcolor || text) {
    PutBufferString(lexer, " body {\n");
    if (background) {
      const std::string address = UrlTokenText(background);
      PutBufferText(lexer, {"  background-image: url(", address.c_str(), ");\n"});
    }
    if (bgcolor) PutBufferText(lexer, {"  background-color: ", bgcolor, ";\n"});
    if (text) PutBufferText(lexer, {"  color: ", text, ";\n"});
    PutBufferString(lexer, " }\n");
  }
  HtmlFree(background);
  HtmlFree(bgcolor);
  HtmlFree(text);
  static constexpr const char* kColors[][2] = {{"link", " :link"}, {"vlink", " :visited"}, {"alink", " :active"}};
  for (const auto& [attribute, selector] : kColors) {
    if (!FirstNamed(body, attribute)) continue;
    char* value = TakeAttribute(body, attribute);
    WriteColorRule(lexer, selector, value);
    HtmlFree(value);
  }
}

void AddGeneratedStyleElement(html_lexer* lexer, html_node* document) {
  if (!lexer->generated_styles && BodyHasNoLayoutAttributes(lexer, document)) return;
  html_node* style = AllocateNode();
  style->type = StartTag;
  style->implied = 1;
  style->element = HtmlStrDup("style");
  AssignNodeTag(style);
  AddNodeAttribute(style, "type", "text/css");
  lexer->token_start = lexer->buffer_length;
  if (html_node* body = GetBodyElement(document)) WriteBodyStyleRules(lexer, body);
  for (const generated_style_class* entry = lexer->generated_styles; entry; entry = entry->next)
    PutBufferText(lexer, {" ", entry->tag_name, ".", entry->class_name, " {", entry->declarations, "}\n"});
  lexer->token_end = lexer->buffer_length;
  AppendChildNode(style, NewTextNode(lexer));
  if (html_node* head = LocateHeadElement(document)) AppendChildNode(head, style);
  else DestroyNodeList(style);
}
