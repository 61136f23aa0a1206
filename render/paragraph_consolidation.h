// Paragraph definitions that would render alike, taken as one: the renderer
// keeps the groups in its context before a run writes the style classes.
#pragma once
#include <cstdint>

#include "format/record_signatures.h"

struct rtaction_info;
struct render_info;
struct rtbody_info;
struct cdrecord_info;

// Groups the paragraph definitions of the item the action works on that
// would render alike, records the groups in the renderer context (the
// definition list and the translation table) and rewrites the paragraph
// IDs of the loaded records to each group's first definition. 0, or 263
// (no table kept, the records unchanged).
[[nodiscard]] uint16_t ConsolidateParagraphDefinitions(rtaction_info* action, render_info* context);

// What consolidation needs of the loaded list, taken by a walk of the whole
// list that passes its records anyway (begun before it, fed in list order
// each record that NotedBySurvey names, with its place in the list counted
// from 1, ended after it), so that consolidation need not walk the list
// again. Consolidation walks the list itself when no survey of that list
// was ended, or record nodes were made or freed since.
void BeginConsolidationSurvey(render_info* context, const rtbody_info* list);
inline bool NotedBySurvey(uint16_t signature) {
  return signature == kSigPabReference || signature == kSigPabDefinition || signature == kSigHideFormula ||
         signature == kSigPabFormulaPair || signature == kSigStyleName;
}
void SurveyForConsolidation(render_info* context, cdrecord_info* record, uint32_t place);
void EndConsolidationSurvey(render_info* context);
void FreeConsolidationSurvey(render_info* context);
