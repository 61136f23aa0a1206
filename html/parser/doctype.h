// The HTML version that a document's doctype names and its content allows,
// and the doctype, namespace and xml declaration made to agree with the
// doctype option after the tree is built.
#pragma once
#include <cstdint>

struct html_lexer;
struct html_node;

// One row of the version table.
struct html_version_row {
  const char* html_name;
  const char* xhtml_name;
  const char* system_identifier;
  uint32_t version;
};
extern const html_version_row kHtmlVersionRows[8];
extern const char* const kXhtmlNamespace;

html_node* GetHtmlElement(const html_node* root);
html_node* GetHeadElement(const html_node* root);
html_node* GetDoctypeNode(const html_node* root);

// The version bit that the doctype names, 0 when none; rewrites PUBLIC or
// SYSTEM in upper case.
uint32_t VersionFromDoctype(html_lexer* lexer, html_node* doctype);
// False when SYSTEM, PUBLIC, //DTD, //W3C or //EN stands in another case.
bool DoctypeKeywordsWellCased(const char* text, uint32_t length);
uint32_t ResolveHtmlVersion(html_lexer* lexer);
// The name of the version the document resolves to, or null.
const char* HtmlVersionLabel(html_lexer* lexer);

int AdjustHtmlDoctype(html_lexer* lexer, html_node* root);
int AdjustXhtmlDoctype(html_lexer* lexer, html_node* root);
int EnsureXmlDeclaration(html_lexer* lexer, html_node* root);
void SetHtmlXmlns(html_lexer* lexer, html_node* root, const char* value);
int InsertGeneratorMeta(html_lexer* lexer, html_node* root);
