// The "cid:" references of a parsed MIME body pointed at files in a folder.
#pragma once
#include <cstdint>

struct html_import_context;
struct html_node;
struct rtaction_info;

// Walks the sibling chain from `first` (and, below it, the children of
// every node not rewritten): an img's first "cid:" src becomes the path of
// its image part's file in the folder of the context's second text, and
// the part (from the list the first text holds) is written there unless a
// file of that name exists; "cid:" backgrounds and the first "(cid:" of a
// style of table, th, tr, td, div and p elements point into the folder.
// Reports nothing: unwritable files leave the references rewritten.
void RewriteAttachmentLinks(rtaction_info* context, html_import_context* import, html_node* first, int32_t depth);
