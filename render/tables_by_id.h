// Look-ups by paragraph-definition ID in the record tables a rendering run
// keeps (its paragraph definitions and style names): each reads the slots
// of one ID only, in the order a walk of the table from its end would meet
// them, and gives what that walk would.
#pragma once
#include <cstdint>

#include "render/render_context.h"

// Orders the run's tables by the IDs they name, once the run has taken them
// and translates IDs as it will while it renders.
void OrderRecordTablesById(render_info* context);

// The highest slot of StyleNameRecords whose record stands before
// `record_number` and names `id`; 0 when none does.
uint16_t StyleNameSlotBefore(render_info* context, uint16_t id, uint32_t record_number);

// The highest slot of ParagraphDefs whose definition stands at or before
// `record_number` and has the ID `id` (as the run translates IDs); 0 when
// none does.
uint16_t DefinitionSlotNaming(const render_info* context, uint16_t id, uint32_t record_number);
