// The parse that comes before an import's conversion: the parser's start-up
// and reset, the parse words of the caller, the input of the source, the
// tree with its checks and clean-up passes and the repaired doctype, left
// in the import context for the driver.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct html_import_context;
struct html_node;
struct rtaction_info;

// The deepest table nesting an import accepts.
inline constexpr uint16_t kImportTableNestingLimit = 9;

// 1: builds the parser's dictionaries unless they are built; 0: clears the
// totals and the switches of the last parse. 0, or 257 when the
// dictionaries could not be built (the parser's memory ran out).
[[nodiscard]] plat::STATUS SetUpHtmlParser(int initialise);

// A text in memory (`length` 0: measured). `checks` 1 marks a note whose
// body shows remote images and refuses tables nested too deep. 0, 257 (a
// broken tree, an abandoned parse or a parser that could not start), 259
// (no text), 263, 14409.
[[nodiscard]] plat::STATUS ParseHTMLString(const char* text, uint32_t length, const char* words, int checks,
                                           html_import_context* import, rtaction_info* context);
// A file on disk: 0, 257, 259 (it cannot be opened), 14409.
[[nodiscard]] plat::STATUS ParseHTMLFile(const char* path, const char* words, html_import_context* import);
// The text records under a record cursor (an html_record_cursor; `second`
// is the caller's second word): 0, 257, 259 (no cursor), 14409.
[[nodiscard]] plat::STATUS ParseHTMLRichText(void* cursor, char* second, const char* words,
                                             html_import_context* import);

// 1 when some node of the chain or below it lies inside more table elements
// than `limit` (0 means 8) allows, counting `count` tables around the chain.
int TablesNestedTooDeep(const html_node* first, uint16_t limit, uint16_t count);
// 1 when an img element of the chain or below it has a src beginning
// "http:" or "https:" (any case).
int HasRemoteImages(const html_node* first);

// The text that marks an anchor as a document link: the setting
// "BrixLinksDocLinkText", else "DoclinkText=" of the words, without one
// pair of enclosing double quotes, cut to 64 characters; null (the links
// use "Link") when empty or "Link". 0 or 263.
[[nodiscard]] plat::STATUS ReadDoclinkText(html_import_context* import, const char* words);

// Marks the text between the two delimiters in the text records under the
// cursor as pass-through HTML: the delimiters become "[" and "]" and the
// text between them is escaped. 0, or 263.
[[nodiscard]] plat::STATUS MarkDelimitedPassthruHTML(html_import_context* import, void* cursor);
