// Writers that several element renderers share: the HTML attributes record
// as id, name, class, style, title and free attributes; a border record as
// CSS declarations; and where a record stands inside its stored segment.
#pragma once
#include <cstdint>
#include <string>

#include "render/render_context.h"

class KavelRTItem;
struct rtsegment_info;

// The HTML attributes record (0xFF7A, host layout, header included) as
// attributes at MainCursor: id (made unique in the run), name (not in
// XHTML), class, style and title, then the extra attributes without the
// library's own option words. extra_text: null, or the caller's
// NUL-terminated copy of the extra text, changed in place. style: null, or
// a text to which the converted style is appended, whole, instead of a
// style attribute (in XHTML a style among the extra attributes joins it).
// 0, or 263 when working memory cannot be had (kept as the run's write
// status too).
[[nodiscard]] uint16_t WriteIdNameAttributes(const uint8_t* record, render_info* context, char* extra_text,
                                             std::string* style);
// The id (as stored, before escaping) made unique among the ids the run
// wrote, and kept among them.
std::string UniqueRunId(render_info* context, std::string id);
// Whether the start tag open at MainCursor (from its last "<" on) has the
// attribute already: `name` in lower case matches a name in any case.
bool OpenTagHasAttribute(render_info* context, const char* name);
// Forgets the ids the run wrote (each id WriteIdNameAttributes writes is
// unique among them).
void FreeWrittenIds(render_info* context);
// The extra attributes as AutoQuoteHTMLParams writes them: a blank first,
// bare values quoted, "<" and ">" escaped, quotes inside a value made
// entities; the text ends at its length or a NUL. With `lower_case_names`
// the names (the text outside the values) are in lower case, as XHTML
// spells every attribute name; HTML takes any case.
std::string QuotedExtraAttributes(const char* text, uint32_t length, bool lower_case_names = false);
// Extra attributes as a document stores them (names and values as typed),
// written after an element's own attributes at MainCursor: in XHTML through
// QuotedExtraAttributes with lower-case names, in HTML as they stand after a
// blank. A book's page that they give an event handler ("onclick=", any
// case) is marked as scripted; a page that runs no scripts leaves the
// handlers out.
void WriteStoredAttributes(render_info* context, const char* text);
// The name of an event attribute the renderer writes itself, as HTML spells
// it ("OnClick"): in lower case in XHTML. A book's page that holds one is
// marked as scripted.
std::string EventAttributeName(render_info* context, const char* name);
// Whether the page is a book's page whose package cannot declare a page
// scripted (an EPUB 2 package): its XHTML 1.1 keeps no event attribute and
// no script, and its body holds blocks only.
bool IsEpub2BookPage(const render_info* context);
// Whether the renderer's script calls are written as class names instead of
// event attributes: with the pseudo script, and on a book's page whose
// package cannot declare a page scripted (its pages take no events).
bool ScriptCallsAsClasses(const render_info* context);
// The border record (0xFFFC, host layout, or null) as CSS declarations after
// one blank, which the text always begins with; at most kScratchTextSize - 1
// bytes.
std::string TableBorderCSS(const uint8_t* border, render_info* context);
// The byte offset just past the record in the stored form of its segment
// (16 bits, wrapping).
uint16_t RunCanonicalLength(KavelRTItem* item, const rtsegment_info* segment,
                            const cdrecord_info* record);
