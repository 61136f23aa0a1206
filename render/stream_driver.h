// The record stream driver: the renderer's main loop over a range of
// records, and the process-wide debug level it reads at every entry.
#pragma once
#include <cstdint>

#include "render/render_context.h"

// Renders the records from CurrentRecord to LastRecord (by record number;
// to the end of the list when LastRecord is null) into the main buffer.
// `nested_kind` is the signature of the element whose inner records a
// nested call renders (0 at level 0); mode 0 normal, 1 one of several calls
// over one document, 2 the finishing call. Returns 0; 263 when the main
// buffer fills and cannot be flushed; the status of a failing step, after
// the document was closed; in mode 2 the status of the final flush.
// An interruption by the host's hook shows "TARNO: Interrupted by user!",
// closes the document and returns 0.
[[nodiscard]] uint16_t ProcessXMLStream(render_info* context, uint16_t nested_kind, uint16_t level, int mode);

// Which blocks the end of a styled section closes before its two divs:
// each block and list open in the current table cell (the section's body
// run ends), or only such a block while it is on top of the element stack
// (the hotspot's own end, which meets a section still recorded only when
// no body run ended it, so what is open below was opened before it).
enum class SectionBlocks { kInCell, kOnTop };

// Records the section bar at `depth` in HotspotBeginRecords, with the
// elements open as it begins: they enclose the section, and its end leaves
// them open.
void RecordSectionStart(render_info* context, uint16_t depth, cdrecord_info* bar);

// Closes the wrapper and content divs of the styled section recorded in
// HotspotBeginRecords at `depth` (the blocks `blocks` names first, of those
// opened since the section began) and clears the entry; false when none is
// recorded there.
bool CloseRecordedSection(render_info* context, uint16_t depth, SectionBlocks blocks);

// Closes, writing their closing tags, the entries of element stack 0 above
// the `enclosing` ones that were open when a block began (a layer), the
// lists among them included: what was opened inside a block ends before it.
void CloseElementsOpenedSince(render_info* context, uint32_t enclosing);

// Closes the styled sections that began while the innermost open element
// with that closing tag was open (a table cell, row or table about to
// close): their divs must end inside it. Nothing when no such element is.
void CloseSectionsWithin(render_info* context, const char* closing);

// The entries of element stack 0, and the levels of ListStack, that enclose
// the innermost styled section still open (0 when none is): a paragraph in
// the section's body neither closes them nor adds items to their lists.
uint32_t SectionEnclosingElements(const render_info* context);
uint16_t SectionEnclosingLists(const render_info* context);

// The run's debug level (0 to 4), read when the driver enters the run at its
// top level; 0 without a context.
uint16_t RendererDebugLevel(const render_info* context);

// A language-begin record at CurrentRecord: the run takes the language tag
// its id names in the note's "$TextProperties". An id the note does not
// name leaves the run untagged (0); an unreadable item answers its status.
[[nodiscard]] uint16_t BeginLanguageRun(render_info* context);
