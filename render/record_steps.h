// The steps of the record loop that handle the document head, paragraph
// references and element records, and the named-style sheet of the head.
#pragma once
#include <cstdint>

#include "render/render_context.h"

// What the record loop does after a step.
enum : int {
  kStepGoOn = 0,       // apply the flush rule and take the next turn
  kStepNoFlush = 1,    // take the next turn without the flush rule
  kStepReturn = 2,     // a nested call returns 0 at once
};

// Writes the rest of the document head and the body opening (level 0, HTML
// and XHTML, modes 0 and 1).
void WriteDocumentHead(render_info* context);
// Builds RestoredStyles from the named styles (166) from CurrentRecord to the
// end of the record list; 0.
uint16_t BuildNamedStyleSheet(render_info* context);
// Frees RestoredStyles with its rules and clears it.
void ReleaseNamedStyleSheet(render_info* context);

// A paragraph-definition reference (131) at CurrentRecord. `skip_it` is the
// record loop's flag of one call; `after` receives what the loop does next.
uint16_t ProcessXMLParagraphReference(render_info* context, uint16_t nested_kind, uint16_t level,
                                      int* skip_it, int* after);
// An element record at CurrentRecord: graphics, tables, cells, BEGIN and END,
// hotspot begins, text, fields, links, section bars, rules, anchors and
// pass-through HTML.
[[nodiscard]] uint16_t ProcessXMLElementRecord(render_info* context, uint16_t nested_kind, uint16_t level,
                                 int mode, int* skip_it, int* after);
