// The tree builder's routines.
#include "html/parser/tree_builder.h"

// not built yet: the tree builder (the routines below build no content)
void BuildHtmlContent(html_lexer*, html_node*, int32_t) {}
void BuildHeadContent(html_lexer*, html_node*, int32_t) {}
void BuildTitleContent(html_lexer*, html_node*, int32_t) {}
void BuildScriptContent(html_lexer*, html_node*, int32_t) {}
void BuildBodyContent(html_lexer*, html_node*, int32_t) {}
void BuildFramesetContent(html_lexer*, html_node*, int32_t) {}
void BuildNoFramesContent(html_lexer*, html_node*, int32_t) {}
void BuildBlockContent(html_lexer*, html_node*, int32_t) {}
void BuildInlineContent(html_lexer*, html_node*, int32_t) {}
void BuildListContent(html_lexer*, html_node*, int32_t) {}
void BuildDefinitionListContent(html_lexer*, html_node*, int32_t) {}
void BuildPreformattedContent(html_lexer*, html_node*, int32_t) {}
void BuildTableContent(html_lexer*, html_node*, int32_t) {}
void BuildColumnGroupContent(html_lexer*, html_node*, int32_t) {}
void BuildRowGroupContent(html_lexer*, html_node*, int32_t) {}
void BuildRowContent(html_lexer*, html_node*, int32_t) {}
void BuildSelectContent(html_lexer*, html_node*, int32_t) {}
void BuildTextOnlyContent(html_lexer*, html_node*, int32_t) {}
void BuildOptionGroupContent(html_lexer*, html_node*, int32_t) {}

// not built yet: the name and id agreement of anchors (reports nothing)
void MatchAnchorNameAndId(html_lexer*, html_node*) {}
