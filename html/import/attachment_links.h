// Rewriting the attachment and "cid:" links of a parsed tree for the
// conversion that the action context describes.
#pragma once
#include <cstdint>

struct html_import_context;
struct html_node;
struct rtaction_info;

// Sets the import's status word: 0 when every link was rewritten.
void RewriteAttachmentLinks(rtaction_info* context, html_import_context* import, html_node* tree, int32_t mode);
