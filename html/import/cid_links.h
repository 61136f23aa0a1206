// The step of a MIME conversion that points the "cid:" and attachment links
// of a parsed HTML body at attachments, without converting the tree into
// rich text.
#pragma once
#include <cstdint>

struct html_import_context;
struct rtaction_info;

// Prepares the import's unit factors, black-background suppression and
// character set, rewrites the links of its tree when the parse counted no
// error, releases its style sheets and shuts the parser down. 2 when the
// parse counted errors, else 1 when it counted warnings, else the status of
// the link rewriting. `pixel_options` (may be null) gives "PixelMultiplier=".
uint16_t ConvertCIDLinks(const char* pixel_options, rtaction_info* context, html_import_context* import);
// The same in two halves, for a caller that prints the rewritten tree while
// the parser still runs: the first rewrites and answers the import's status
// word (0 when every link was rewritten), or 257 when the parser's memory
// ran out while rewriting: the import's tree and everything it holds are
// then released; the second reports, shuts the parser down and answers what
// ConvertCIDLinks answers for that rewriting status (257 whatever the parse
// counted).
uint16_t RewriteCIDLinks(const char* pixel_options, rtaction_info* context, html_import_context* import);
uint16_t FinishCIDLinks(uint16_t rewrite_status);
