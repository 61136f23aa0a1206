// The parts of the element record dispatch, one concern per file.
#pragma once
#include <cstdint>

#include "render/render_context.h"
#include "richtext/records/records.h"

inline bool IsRecord(const cdrecord_info* r, uint16_t signature) {
  return r && r->record_type == signature;
}
// The signature a BEGIN or END record wraps.
inline uint16_t WrappedSignature(const cdrecord_info* r) { return RecordWord(r, kGroupSignature); }
inline bool IsEndWrapping(const cdrecord_info* r, uint16_t signature) {
  return IsRecord(r, kSigEnd) && WrappedSignature(r) == signature;
}

// The paragraph definition in force for the current paragraph, or null.
const cdrecord_info* CurrentParagraphDefinition(const render_info* context);
// Its justification (0 left, 1 right, 2 full, 3 centre) and its
// right-to-left flag.
uint16_t DefinitionJustification(const cdrecord_info* definition);
bool DefinitionRightToLeft(const cdrecord_info* definition);

// Table begin (163, 207, 0xFFFB), cell (164, 208) and end (165, 209); they
// set *after to kStepReturn where the call returns.
[[nodiscard]] uint16_t DispatchTableBegin(render_info* context, uint16_t nested, uint16_t level, int skip_it,
                            int* after);
[[nodiscard]] uint16_t DispatchTableCell(render_info* context, uint16_t nested, uint16_t level, int* after);
uint16_t DispatchTableEnd(render_info* context, uint16_t level, int* after);

// A text record, with the bracketed markup of exports and the empty
// paragraph.
uint16_t DispatchTextRecord(render_info* context, uint16_t nested, uint16_t level, int* after);
// A text whose markup between "[" and "]" the exports write: true when it
// was handled (written and stepped past).
bool HandleBracketedMarkup(render_info* context);

// The horizontal rule (0xFFC9) and the anchor (0xFFCB) at CurrentRecord.
void WriteHorizontalRule(render_info* context);
void WriteAnchor(render_info* context);

// The section bar (0xFFAC) at CurrentRecord, numbered SectionCount + 1.
uint16_t WriteSectionBar(render_info* context);
