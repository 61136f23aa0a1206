// One HTML import run: the context's life (its option copy, the diverted
// record writer, the write-out of the collected records and the release),
// the driver that converts a parsed tree, and the walks of the head and the
// body.
#pragma once
#include <cstdint>

#include "platform/types.h"

class RAZAviZiredod;
struct html_import_context;
struct html_node;
struct rtaction_info;

// A zero-filled context for the session; null when memory runs out.
html_import_context* CreateImportContext(RAZAviZiredod* session);

// The bytes of the working option copy: room behind the caller's text for
// the words the walk appends (1,024 bytes, or the length plus 201 past 800
// characters; for the rich-text source 2,048, or the length plus 1,401).
uint32_t ImportOptionCopySize(uint32_t length, bool rich_text);
// Makes the context's option copy of the text (null gives an empty copy);
// the rich-text source's copy has " indent" appended. 0 or 263.
[[nodiscard]] plat::STATUS CopyImportOptions(html_import_context* import, const char* options, bool rich_text);

// Records of the operation's writer go to the import's list from now on.
void DivertRecordWriter(rtaction_info* context, html_import_context* import);
// Ends the diversion when the writer still names this import.
void EndRecordWriterDiversion(rtaction_info* context, html_import_context* import);
// Ends the diversion and writes every collected record, in list order and
// with its length rounded up to even, through the writer, freeing each node
// once written: 0, or the first failure of a write (every record is still
// offered, so the list always ends empty).
[[nodiscard]] plat::STATUS WriteImportedRecords(rtaction_info* context, html_import_context* import);
// Frees whatever the context still holds (records not written, the tree and
// the lexer, the option copy, both style sheets), after ending the writer's
// diversion; the context itself too when `owned`.
void ReleaseImportContext(rtaction_info* context, html_import_context* import, bool owned);

// Converts the parsed tree that the context holds: 2 when the parser counted
// errors (nothing converted), else the first failure of the write-out or
// the walk's status (257 when the parser's memory ran out: nothing is
// written), else 1 when the parser counted warnings, else 0. The
// tree and the lexer are released and the parser shut down in every case.
[[nodiscard]] uint16_t ConvertHTMLToRichText(const char* words, rtaction_info* context, html_import_context* import);

// The head: its style sheets, the title and meta data items; no records.
void ConvertHTMLHead(rtaction_info* context, html_import_context* import, html_node* node, uint16_t level);
// The body: every node of the sibling chain and, depth first, of its
// subtrees; the status of the last step is left in the context.
void ConvertHTMLNode(rtaction_info* context, html_import_context* import, html_node* node, uint16_t level);
