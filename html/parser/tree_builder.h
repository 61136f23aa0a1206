// The tree builder's routines that the tag dictionary names, one per kind
// of content; each builds the content of an element that has just been
// linked, reading tokens in the lexer mode it is given.
#pragma once
#include <cstdint>

struct html_lexer;
struct html_node;

void BuildHtmlContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildHeadContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildTitleContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildScriptContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildBodyContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildFramesetContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildNoFramesContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildBlockContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildInlineContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildListContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildDefinitionListContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildPreformattedContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildTableContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildColumnGroupContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildRowGroupContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildRowContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildSelectContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildTextOnlyContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildOptionGroupContent(html_lexer* lexer, html_node* element, int32_t mode);

// The name and id agreement of a and map elements (called by their
// attribute checkers).
void MatchAnchorNameAndId(html_lexer* lexer, html_node* element);
